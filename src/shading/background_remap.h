// The background of the PhongTexture style, reached through the shade table.
#pragma once
#include "platform/types.h"

// Replaces every background byte p by ShadeTable[30 * 128 + (p >> 1)].
void remapTexturedBackground(FrameBuffer backgroundBuffer);
