// The background of the PhongTexture style, reached through the shade table.
#pragma once
#include "shading/tables.h"

// Replaces every background byte p by shadeTable[30 * 128 + (p >> 1)].
void remapTexturedBackground(FrameBuffer backgroundBuffer, const uint8_t (&shadeTable)[kShadeTableSize]);
