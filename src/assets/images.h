// The raw images and the texture palette.
#pragma once
#include "display/types.h"

constexpr int kTextureColours = 32;

extern Rgb texturePalette[kTextureColours];

void loadBackground();
void loadReflectionImage();
void loadBumpMap();
void loadTexture();
