// Frame composition in drawBuffer and the rectangle copies between 64 KB buffers.
#pragma once
#include "display/types.h"

void renderFrame();
void copyRect(const uint8_t* source, uint8_t* destination, ScreenRect rect);
void copyScreen(const uint8_t* source, uint8_t* destination);
