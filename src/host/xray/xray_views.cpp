#include "host/xray/xray_views.h"

#include <algorithm>
#include <cstdio>

#include "host/xray/bin_scale.h"
#include "host/xray/timing_view.h"
#include "host/xray/xray_json.h"
#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "platform/buffers.h"
#include "shading/tables.h"
#include "shell/demo_state.h"

namespace host {
namespace {

constexpr int kTop = 24;  // below the caption

uint32_t rgbOf(const uint8_t c[3]) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }
uint32_t dim(uint32_t c) { return (c >> 1) & 0x7F7F7F; }

std::string format(const char* f, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, f, values...);
  return text;
}

void caption(Canvas& c, const std::string& title, const std::string& what) {
  const int w = c.text(4, 4, title, kTitleColour);
  c.text(4 + w + 8, 4, what, kCaptionColour);
}

void drawDepth(Canvas& c, const FrameXray& x) {
  caption(c, "DEPTH ORDER", "each pixel: the depth bin of the face that drew it last");
  const BinScale scale = binScale(x);
  for (int y = 0; y < 200; ++y)
    for (int px = 0; px < 320; ++px) c.fill(px * 2, kTop + y * 2, 2, 2, depthPixel(x, scale, px, y));
  // Faces per bin: each bin's bar, its moved-on faces in white on top.
  const int base = kTop + 400 + 44;
  int most = 1;
  for (int n : x.facesPerBin) most = std::max(most, n);
  for (int b = 0; b < 80; ++b) {
    const int n = x.facesPerBin[size_t(b)], moved = x.movedOnPerBin[size_t(b)];
    const int h = 40 * n / most, hm = 40 * moved / most;
    c.fill(b * 8, base - h, 7, h - hm, n ? scale.colour(b) : 0);
    c.fill(b * 8, base - h, 7, hm, kMovedOnColour);
  }
  c.text(0, base + 2, format("faces per bin %d (near) .. %d (far); hatched, white: moved on (%d)", scale.nearest,
                              scale.farthest, x.movedOn),
         kCaptionColour);
  c.text(0, base + 18, format("dropped: %d out of the bins' range, %d with every bin full", x.droppedOutOfRange,
                              x.droppedNoRoom),
         kDimColour);
}

void drawFaces(Canvas& c, const FrameXray& x) {
  caption(c, "FACES", format("front %d (bright), back %d (dim), dropped %d (red)", x.frontFaces, x.backFaces,
                             x.droppedOutOfRange + x.droppedNoRoom));
  c.fill(0, kTop, 640, 400, 0);
  // Back faces first, so the front ones' edges lie over them.
  for (int pass = 0; pass < 2; ++pass)
    for (const FaceXray& f : x.faces) {
      if (f.front != (pass == 1)) continue;
      const uint32_t colour = !f.front ? 0x383848 : f.outOfRange || f.noRoom ? kDroppedColour : 0x60F0A0;
      for (int k = 0; k < 3; ++k) {
        const ScreenVertex &a = f.vertices[k], &b = f.vertices[(k + 1) % 3];
        c.line(a.x * 2, kTop + a.y * 2, b.x * 2, kTop + b.y * 2, colour);
      }
    }
  c.fill(0, kTop, 640, 0, 0);
}

void drawCopies(Canvas& c, const FrameXray& x) {
  caption(c, "WHAT IS COPIED", "the background restored and the rectangle copied to the screen");
  const machine::IndexedImage screen = machine::captureScreen();
  if (screen.width == 320 && screen.height == 200)
    for (int y = 0; y < 200; ++y)
      for (int px = 0; px < 320; ++px)
        c.fill(px * 2, kTop + y * 2, 2, 2, dim(rgbOf(screen.palette[screen.pixels[size_t(y) * 320 + size_t(px)]])));
  auto box = [&](const ScreenRect& r, uint32_t colour, int inset) {
    if (rectBytes(r) == 0) return;
    const int x0 = (r.minX & ~3) * 2, x1 = (((r.maxX + 3) & ~3)) * 2;  // whole groups of four columns
    c.outline(x0 - inset, kTop + r.minY * 2 - inset, x1 - x0 + 2 * inset, (r.maxY - r.minY + 1) * 2 + 2 * inset, colour);
  };
  box(x.copied, kCopiedColour, 2);
  box(x.restored, kRestoredColour, 0);
  const int y = kTop + 408;
  c.fill(0, y + 4, 12, 8, kRestoredColour);
  c.text(16, y, format("restored: columns %d..%d, rows %d..%d, %u bytes", x.restored.minX, x.restored.maxX,
                       x.restored.minY, x.restored.maxY, rectBytes(x.restored)), kCaptionColour);
  c.fill(0, y + 20, 12, 8, kCopiedColour);
  c.text(16, y + 16, format("copied:   columns %d..%d, rows %d..%d, %u bytes", x.copied.minX, x.copied.maxX,
                            x.copied.minY, x.copied.maxY, rectBytes(x.copied)), kCaptionColour);
  c.text(0, y + 36, "copies move whole groups of four columns", kDimColour);
}

void drawPalette(Canvas& c, const View& view) {
  const uint8_t* dac = machine::dac();
  // The fade level: how bright the DAC is against the palette in force.
  long shown = 0, full = 0;
  const Palette& palette = *state::demo.currentPalette;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) shown += dac[i * 3 + k], full += (&palette.entry[i].red)[k];
  const int level = full ? int((63 * shown + full / 2) / full) : 0;
  caption(c, "PALETTE", format("the 256 DAC entries; fade level %d of 63", std::min(level, 63)));
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    for (int k = 0; k < 3; ++k) rgb[k] = machine::dacTo8Bit(dac[i * 3 + k]);
    c.fill((i % 16) * 18, kTop + (i / 16) * 18, 16, 16, rgbOf(rgb));
  }
  if (view.renderStyle != PhongTexture) {
    c.text(300, kTop, "The shade table is read in phong texture only.", kDimColour);
    return;
  }
  c.text(300, kTop, "the 32 texture colours", kCaptionColour);
  for (int t = 0; t < 32; ++t) {
    const Rgb& colour = state::tables.texturePalette[t];
    const uint8_t rgb[3] = {machine::dacTo8Bit(colour.red), machine::dacTo8Bit(colour.green), machine::dacTo8Bit(colour.blue)};
    c.fill(300 + (t % 16) * 20, kTop + 20 + (t / 16) * 20, 18, 18, rgbOf(rgb));
  }
  c.text(300, kTop + 70, "shade table: texel x level", kCaptionColour);
  for (int t = 0; t < 32; ++t)
    for (int l = 0; l < 128; ++l) {
      const uint8_t index = state::tables.ShadeTable[t * 128 + l];
      uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = machine::dacTo8Bit(dac[index * 3 + k]);
      c.fill(300 + l * 2, kTop + 90 + t * 6, 2, 6, rgbOf(rgb));
    }
}

void drawMaps(Canvas& c, const FrameXray& x, const View& view) {
  const bool bump = view.bumpOn != 0;
  const char* map = view.renderStyle == PhongTexture ? "light map" : view.renderStyle == Metal ? "reflection map" : "phong map";
  caption(c, "MAPS", format("the %s%s; red: front vertices' normals", map, bump ? " and the bump map" : ""));
  const uint8_t* dac = machine::dac();
  const uint8_t* env = state::buffers.envMap;
  // Before the demo set its buffers up (an `xray` ahead of the first frame) there are no maps.
  if (!env || (bump && !state::buffers.bumpMap)) {
    c.text(8, kTop + 8, "No maps yet: the program has not set them up.", kDimColour);
    return;
  }
  for (int r = 0; r < 256; ++r)
    for (int col = 0; col < 256; ++col) {
      const uint8_t v = env[r * 256 + col];
      uint32_t colour;
      if (view.renderStyle == PhongTexture) {
        colour = uint32_t(v * 2) * 0x010101;  // a light level 0..127
      } else {
        uint8_t rgb[3];
        for (int k = 0; k < 3; ++k) rgb[k] = machine::dacTo8Bit(dac[v * 3 + k]);
        colour = rgbOf(rgb);
      }
      c.plot(8 + col, kTop + 8 + r, colour);
      if (bump) c.plot(8 + 256 + 24 + col, kTop + 8 + r, uint32_t(state::buffers.bumpMap[r * 256 + col]) * 0x010101);
    }
  // Row eu, column ev: where the span fillers read the map for a vertex.
  for (const FaceXray& f : x.faces)
    if (f.front)
      for (const ScreenVertex& v : f.vertices) c.fill(8 + (v.ev & 255), kTop + 8 + (v.eu & 255), 2, 2, 0xFF3030);
  c.text(8, kTop + 272, "row eu, column ev", kCaptionColour);
  if (bump) c.text(8 + 280, kTop + 272, "height at row tu, column tv", kCaptionColour);
}

}  // namespace

const char* xrayViewName(XrayView view) {
  switch (view) {
    case XrayView::Faces: return "faces";
    case XrayView::Copies: return "copies";
    case XrayView::Palette: return "palette";
    case XrayView::Maps: return "maps";
    case XrayView::Timing: return "timing";
    case XrayView::Depth: break;
  }
  return "depth";
}

Canvas renderXrayView(XrayView view, const FrameXray& x, const View& frameView) {
  Canvas c(kViewWidth, kViewHeight);
  switch (view) {
    case XrayView::Depth: drawDepth(c, x); break;
    case XrayView::Faces: drawFaces(c, x); break;
    case XrayView::Copies: drawCopies(c, x); break;
    case XrayView::Palette: drawPalette(c, frameView); break;
    case XrayView::Maps: drawMaps(c, x, frameView); break;
    case XrayView::Timing: drawTimingView(c, x.stages); break;
  }
  return c;
}

}  // namespace host
