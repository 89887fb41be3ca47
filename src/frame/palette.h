// Palette uploads to the DAC, the retrace wait, the fades and the mode changes.
#pragma once
#include <cstdint>

#include "platform/types.h"

void uploadPalette(const Palette& palette, int16_t brightness);
void uploadPaletteFull(const Palette& palette);
void waitRetrace();
void fadeIn(const Palette& palette);
void fadeOut(const Palette& palette);
// Clears drawBuffer, blacks out the palette and enters mode 13h.
void enterGraphics(const Palette& palette, FrameBuffer drawBuffer);
void leaveGraphics(const Palette& palette);
