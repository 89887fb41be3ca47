// The palettes of the Metal and PhongPlastic styles.
#pragma once
#include "shading/tables.h"

// Both fill state::tables.stylePalette.
void buildGreyRamp();
void buildPhongPlasticPalette();
