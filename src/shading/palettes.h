// The palettes of the Metal and PhongPlastic styles.
#pragma once
#include "shading/tables.h"

// Each fills the whole palette (the program's is state::tables.stylePalette).
void buildGreyRamp(Palette& palette);
void buildPhongPlasticPalette(Palette& palette);
