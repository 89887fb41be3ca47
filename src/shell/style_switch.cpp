// The three style switches. Each runs the same sequence; what differs by style
// is gathered in a StyleSteps.
#include "shell/style_switch.h"

#include "assets/images.h"
#include "frame/frame.h"
#include "frame/palette.h"
#include "frame/rect_copy.h"
#include "platform/buffers.h"
#include "platform/pc.h"
#include "shading/background_remap.h"
#include "shading/maps.h"
#include "shading/palettes.h"
#include "shell/demo_state.h"

namespace {

struct StyleSteps {
  bool remapBackground;
  void (*buildPalette)(Palette& palette);  // into `palette`; nullptr: the style's palette already exists
  void (*fillEnvMap)(ByteMap envMap);
  RenderStyle style;
  Palette* palette;
};

void buildStyleBehindBlack(const StyleSteps& steps) {
  Buffers& b = state::buffers;
  DemoState& demo = state::demo;
  // The new style's first frame is composed in drawBuffer.
  loadBackground(b.backgroundBuffer);
  if (steps.remapBackground) remapTexturedBackground(b.backgroundBuffer, state::tables.ShadeTable);
  copyScreen(b.backgroundBuffer, b.drawBuffer);
  if (steps.buildPalette) steps.buildPalette(*steps.palette);
  steps.fillEnvMap(b.envMap);
  demo.view.renderStyle = steps.style;
  renderFrame(demo.view, demo.rects);
  // It reaches the screen while the DAC is black: the old style's palette at brightness 0.
  waitRetrace();
  uploadPalette(*demo.currentPalette, 0);
  waitRetrace();
  copyScreen(b.drawBuffer, videoMemory);
  waitRetrace();
  // The caller shows the new palette.
  demo.currentPalette = steps.palette;
}

}  // namespace

void selectMetal() {
  buildStyleBehindBlack({false, buildGreyRamp, loadReflectionImage, Metal, &state::tables.stylePalette});
}

void selectPhongPlastic() {
  buildStyleBehindBlack({false, buildPhongPlasticPalette, buildPhongMap, PhongPlastic, &state::tables.stylePalette});
}

void selectPhongTexture() {
  buildStyleBehindBlack({true, nullptr, buildLightMap, PhongTexture, &state::tables.shadePalette});
}
