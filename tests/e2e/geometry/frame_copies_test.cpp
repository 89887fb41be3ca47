// The frame loop's two copies (the background restored under the last object, the
// changed rectangle to video memory) against the plain byte-by-byte rectangle copies,
// both buffers whole after every pass, through style switches, fades, bump and dot mode
// and distances near and far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/mesh.h"
#include "frame/palette.h"
#include "geometry/bins.h"
#include "geometry/dots.h"
#include "geometry/transform.h"
#include "machine/pc/host_setup.h"
#include "platform/buffers.h"
#include "platform/pc.h"
#include "shading/maps.h"
#include "shell/controls.h"
#include "shell/demo_state.h"
#include "shell/loop_pass.h"
#include "shell/style_switch.h"
#include "support/demo_fixture.h"

namespace {

int floorDiv4(int v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// Rows minY..maxY, columns from the multiple of 4 at or below minX to one before the
// multiple of 4 at or above maxX, offsets modulo 65536, one byte at a time.
void copyRectByBytes(const uint8_t* source, uint8_t* destination, ScreenRect r) {
  for (int y = r.minY; y <= r.maxY; ++y)
    for (int x = 4 * floorDiv4(r.minX); x < 4 * floorDiv4(r.maxX + 3); ++x) {
      const uint16_t at = uint16_t(y * 320 + x);
      destination[at] = source[at];
    }
}

// One pass of the loop as the stages and the plain copies give it.
void referencePass(DemoState& demo, const LoopSpeeds& speeds) {
  View& view = demo.view;
  if (view.rotateOn != 0) {
    view.angleX = advanceAngle(view.angleX, speeds.speedX);
    view.angleY = advanceAngle(view.angleY, speeds.speedY);
  }
  Buffers& buffers = state::buffers;
  FrameRects& rects = demo.rects;
  rects.blitRect = rects.restoredRect = rects.frameRect;
  rects.frameRect = emptyRect;
  copyRectByBytes(buffers.backgroundBuffer, buffers.drawBuffer, rects.blitRect);
  transformObject(view, state::tables.SphereTable, state::object, rects.frameRect);
  if (view.fillOn == 1) {
    binFaces(state::object, buffers, state::bins);
    drawBins(view, state::object, buffers, state::tables.ShadeTable, state::bins);
  } else {
    drawDots(state::object, buffers);
  }
  ScreenRect& blit = rects.blitRect;
  const ScreenRect& frame = rects.frameRect;
  blit = {std::min(blit.minX, frame.minX), std::min(blit.minY, frame.minY), std::max(blit.maxY, frame.maxY),
          std::max(blit.maxX, frame.maxX)};
  copyRectByBytes(buffers.drawBuffer, videoMemory, blit);
}

struct Buffers2 {
  std::vector<uint8_t> draw, video;

  static Buffers2 now() {
    return {{state::buffers.drawBuffer, state::buffers.drawBuffer + kBlockSize}, {videoMemory, videoMemory + kBlockSize}};
  }
  void restore() const {
    std::memcpy(state::buffers.drawBuffer, draw.data(), kBlockSize);
    std::memcpy(videoMemory, video.data(), kBlockSize);
  }
};

// The first offset at which two buffers differ, or -1.
int firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return int(k);
  return -1;
}

struct Step {
  int pass;  // the keys are pressed after this pass
  const char* keys;
  bool fade = false;  // the palette faded out and in again after the keys
};

// Distances change by 10 a key: "aaaa..." moves the object away, "zzz..." back.
const Step kScript[] = {
    {3, "b"},  {6, "aaaaaaaaaaaaaaaaaaaa"},  {9, "b"},  {12, "m"},
    {15, "s"}, {18, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {21, "s", true}, {24, "t"},  {27, "b"},  {30, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
    {33, "p", true}, {36, "s"},  {39, " "},  {42, " dc"}, {45, "s"}, {48, "m"},
};
constexpr int kPasses = 52;

TEST(FrameCopies, BothBuffersMatchThePlainRectangleCopiesAfterEveryPass) {
  startDemoOnDefaultAssets();
  uploadPaletteFull(*state::demo.currentPalette);
  LoopSpeeds speeds = kStartSpeeds;
  // What the passes drew: the styles (a bit each), bump and dot mode, the distances.
  int styles = 0;
  bool bump = false, dots = false;
  int16_t nearest = kMaxDistance, farthest = kMinDistance;
  for (int pass = 1; pass <= kPasses; ++pass) {
    const View& view = state::demo.view;
    styles |= 1 << view.renderStyle;
    bump = bump || (view.bumpOn && view.fillOn);
    dots = dots || !view.fillOn;
    nearest = std::min(nearest, view.viewDistance), farthest = std::max(farthest, view.viewDistance);
    const Buffers2 before = Buffers2::now();
    const DemoState demoBefore = state::demo;
    drawLoopPass(state::demo, speeds);
    const Buffers2 actual = Buffers2::now();
    const DemoState demoActual = state::demo;

    before.restore();
    state::demo = demoBefore;
    referencePass(state::demo, speeds);
    const Buffers2 expected = Buffers2::now();
    ASSERT_EQ(firstDifference(actual.draw, expected.draw), -1) << "drawBuffer after pass " << pass;
    ASSERT_EQ(firstDifference(actual.video, expected.video), -1) << "videoMemory after pass " << pass;
    ASSERT_EQ(std::memcmp(&demoActual.rects, &state::demo.rects, sizeof(FrameRects)), 0) << "rectangles after pass " << pass;

    for (const Step& step : kScript) {
      if (step.pass != pass) continue;
      for (const char* key = step.keys; *key; ++key) handleKey(uint8_t(*key), speeds);
      if (step.fade) {
        fadeOut(*state::demo.currentPalette);
        fadeIn(*state::demo.currentPalette);
      }
    }
  }
  EXPECT_EQ(styles, 7);
  EXPECT_TRUE(bump);
  EXPECT_TRUE(dots);
  EXPECT_EQ(nearest, kMinDistance);
  EXPECT_GE(farthest, 800);
}

}  // namespace
