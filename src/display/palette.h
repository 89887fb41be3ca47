// Palette uploads to the DAC, the retrace wait, the fades and the mode changes.
#pragma once
#include <cstdint>

#include "display/types.h"

void uploadPalette(const Palette& palette, int16_t brightness);
void uploadPaletteFull(const Palette& palette);
void waitRetrace();
void fadeIn();
void fadeOut();
void enterGraphics();
void leaveGraphics();
