// Dot mode: the vertices of every front face as single pixels.
#pragma once
#include "display/types.h"

void drawDots();
void plotVertexDot(int16_t x, int16_t y, int16_t eu, int16_t ev, const uint8_t* map, uint8_t* target);
