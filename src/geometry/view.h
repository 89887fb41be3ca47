// How the object is seen: its two angles, its distance, the style and the toggles.
#pragma once
#include "platform/types.h"

struct View {
  int16_t rotateOn = 1;  // flags are 0 or 1
  int16_t bumpOn = 0;
  int16_t fillOn = 1;
  int16_t angleX = 127;  // 0..511 for a full turn
  int16_t angleY = 20;
  int16_t viewDistance = 200;  // 200..2000
  RenderStyle renderStyle = PhongPlastic;  // set only by the style switches
};
