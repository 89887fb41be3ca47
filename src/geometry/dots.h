// Dot mode: the vertices of every front face as single pixels.
#pragma once
#include "assets/object.h"
#include "platform/buffers.h"

// Plots the three vertices of every front face into drawBuffer in the colour of envMap.
void drawDots(const Object& object, const Buffers& buffers);
void plotVertexDot(int16_t x, int16_t y, int16_t eu, int16_t ev, const uint8_t* map, uint8_t* target);
