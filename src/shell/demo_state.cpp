#include "shell/demo_state.h"

#include "shading/palettes.h"

int16_t rotateOn = 1;
int16_t bumpOn = 0;
int16_t fillOn = 1;
int16_t angleX = 127;
int16_t angleY = 20;
int16_t viewDistance = 200;
RenderStyle renderStyle = PhongPlastic;
Palette* currentPalette = &stylePalette;
ScreenRect frameRect = fullScreenRect;
ScreenRect blitRect = fullScreenRect;
uint16_t vertexCount = 0;
uint16_t faceCount = 0;

void setStartValues() {
  rotateOn = 1;
  bumpOn = 0;
  fillOn = 1;
  angleX = 127;
  angleY = 20;
  viewDistance = 200;
  blitRect = fullScreenRect;
  frameRect = fullScreenRect;
}
