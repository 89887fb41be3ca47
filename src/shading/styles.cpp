// The three style switches. Each runs the same thirteen steps; what
// differs by style is gathered in a StyleSteps.
#include "shading/styles.h"

#include "assets/images.h"
#include "display/buffers.h"
#include "display/frame.h"
#include "display/palette.h"
#include "display/platform.h"
#include "shading/maps.h"
#include "shading/palettes.h"
#include "shading/shade_table.h"
#include "shell/demo_state.h"

namespace {

constexpr int kBackgroundTexel = 30;

struct StyleSteps {
  bool remapBackground;
  void (*buildPalette)();  // nullptr: the style's palette already exists
  void (*fillEnvMap)();
  RenderStyle style;
  Palette* palette;
};

// The numbers are the steps of the switch sequence.
void switchStyle(const StyleSteps& steps) {
  loadBackground();                                      // 1
  if (steps.remapBackground) remapTexturedBackground();  // 2
  copyScreen(backgroundBuffer, drawBuffer);              // 3
  if (steps.buildPalette) steps.buildPalette();          // 4
  steps.fillEnvMap();                                    // 5
  renderStyle = steps.style;                             // 6
  renderFrame();                                         // 7
  waitRetrace();                                         // 8
  uploadPalette(*currentPalette, 0);                     // 9: the old style's palette, all black
  waitRetrace();                                         // 10
  copyScreen(drawBuffer, videoMemory);                   // 11
  waitRetrace();                                         // 12
  currentPalette = steps.palette;                        // 13
}

}  // namespace

void remapTexturedBackground() {
  // Two neighbouring grey values share one shade of texture colour 30.
  const uint8_t* shades = ShadeTable + kBackgroundTexel * kShadeLevels;
  for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
    backgroundBuffer[offset] = shades[backgroundBuffer[offset] >> 1];
}

void selectMetal() { switchStyle({false, buildGreyRamp, loadReflectionImage, Metal, &stylePalette}); }

void selectPhongPlastic() {
  switchStyle({false, buildPhongPlasticPalette, buildPhongMap, PhongPlastic, &stylePalette});
}

void selectPhongTexture() { switchStyle({true, nullptr, buildLightMap, PhongTexture, &shadePalette}); }
