// The raw images and the texture palette.
#pragma once
#include "platform/types.h"

constexpr int kTextureColours = 32;

void loadBackground(FrameBuffer backgroundBuffer);
void loadReflectionImage(ByteMap envMap);
void loadBumpMap(ByteMap bumpMap);
// The texels are kept in 0..31; the palette takes the 32 colours of texture.pal.
void loadTexture(ByteMap textureMap, Rgb (&palette)[kTextureColours]);
