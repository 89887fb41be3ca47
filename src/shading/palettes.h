// The palettes of the Metal and PhongPlastic styles.
#pragma once
#include "display/types.h"

// Holds the grey ramp or the PhongPlastic palette, whichever style was selected last.
extern Palette stylePalette;

void buildGreyRamp();
void buildPhongPlasticPalette();
