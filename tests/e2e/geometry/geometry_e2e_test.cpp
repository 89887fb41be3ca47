// The real program, run headless: dot mode and back, no trails, and the depth-bin report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/mesh.h"
#include "platform/buffers.h"
#include "frame/frame.h"
#include "frame/rect_copy.h"
#include "platform/pc.h"
#include "machine/pc/host_setup.h"
#include "shading/maps.h"
#include "shell/style_switch.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"
#include "support/run_lumivo.h"

namespace {

// The demo's own parts, run in this process on the default asset set: the start of
// the program flow (start values, selectPhongPlastic) and then passes of its frame loop,
// with the s key toggling fillOn after the given passes.
class FrameLoopModel {
 public:
  FrameLoopModel() {
    startDemoOnDefaultAssets();
    startDraw_.assign(state::buffers.drawBuffer, state::buffers.drawBuffer + kBlockSize);
    startVideo_.assign(videoMemory, videoMemory + kBlockSize);
    startFrameRect_ = state::demo.rects.frameRect;
    startBlitRect_ = state::demo.rects.blitRect;
    background_.assign(state::buffers.backgroundBuffer, state::buffers.backgroundBuffer + kScreenBytes);
  }

  // The screen after `passes` passes, s pressed in each pass of `togglePasses` (it acts from the next frame).
  std::vector<uint8_t> screenAfter(int passes, const std::vector<int>& togglePasses) {
    std::memcpy(state::buffers.drawBuffer, startDraw_.data(), kBlockSize);
    std::memcpy(videoMemory, startVideo_.data(), kBlockSize);
    state::demo.rects.frameRect = startFrameRect_;
    state::demo.rects.blitRect = startBlitRect_;
    state::demo.view.angleX = 127;
    state::demo.view.angleY = 20;
    state::demo.view.fillOn = 1;
    for (int pass = 1; pass <= passes; ++pass) {
      state::demo.view.angleX = int16_t((state::demo.view.angleX + 3) & 511);
      state::demo.view.angleY = int16_t((state::demo.view.angleY - 2) & 511);
      renderFrame(state::demo.view, state::demo.rects);
      copyRect(state::buffers.drawBuffer, videoMemory, state::demo.rects.blitRect);
      for (int t : togglePasses)
        if (t == pass) state::demo.view.fillOn = int16_t(state::demo.view.fillOn ^ 1);
    }
    return {videoMemory, videoMemory + kScreenBytes};
  }

  const std::vector<uint8_t>& background() const { return background_; }

 private:
  std::vector<uint8_t> startDraw_, startVideo_, background_;
  ScreenRect startFrameRect_{}, startBlitRect_{};
};

std::string shotOf(const TempDir& dir, const std::string& script, const std::string& name,
                   std::vector<uint8_t>& pixels) {
  const std::string shot = dir.file(name);
  const RunResult run = runLumivo({"--backend", "headless", "--script", script});
  if (run.status != 0) return "exit status " + std::to_string(run.status) + ": " + run.err;
  const IndexedPng png = readIndexedPng(shot);
  if (png.width != 320 || png.height != 200) return "no 320 x 200 shot";
  pixels = png.pixels;
  return "";
}

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t k = 0; k < a.size(); ++k) n += a[k] != b[k];
  return n;
}

TEST(GeometryEndToEnd, DotModeShowsTheFrontVerticesOverTheBackground) {
  TempDir dir;
  std::vector<uint8_t> dots;
  ASSERT_EQ(shotOf(dir, "frames 3; key s; frames 2; shot " + dir.file("dots.png"), "dots.png", dots), "");
  FrameLoopModel model;
  // A few hundred dots over the untouched background: no filled face is left.
  const int changed = differing(dots, model.background());
  EXPECT_GT(changed, 200);
  EXPECT_LT(changed, 3 * int(state::object.vertexCount));
  // Exactly the screen that transformObject, drawDots and the rectangle copies compose:
  // s is handled in pass 3, after that pass's frame; passes 4 and 5 draw dots.
  EXPECT_EQ(differing(dots, model.screenAfter(5, {3})), 0);
}

TEST(GeometryEndToEnd, PressingSAgainShowsTheFilledObjectAgain) {
  TempDir dir;
  std::vector<uint8_t> filled;
  ASSERT_EQ(shotOf(dir, "frames 3; key s; frames 2; key s; frames 2; shot " + dir.file("filled.png"), "filled.png",
                   filled),
            "");
  FrameLoopModel model;
  EXPECT_GT(differing(filled, model.background()), 5000);  // the object covers thousands of pixels
  // Dots in passes 4 and 5, filled faces again in passes 6 and 7.
  EXPECT_EQ(differing(filled, model.screenAfter(7, {3, 5})), 0);
  EXPECT_GT(differing(filled, model.screenAfter(7, {3})), 5000);
}

struct Box {
  int minX = 320, minY = 200, maxX = -1, maxY = -1;
  bool contains(int x, int y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

TEST(GeometryEndToEnd, TheOldPositionOfAMovingObjectShowsTheBackgroundAgain) {
  TempDir dir;
  // Rotation stopped; then 30 presses of a move the object from distance 200 to 500.
  std::string script = "frames 2; key space; frames 2; shot " + dir.file("near.png");
  for (int i = 0; i < 30; ++i) script += "; key a; frames 1";
  script += "; frames 2; shot " + dir.file("far.png");
  const RunResult run = runLumivo({"--backend", "headless", "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;
  const IndexedPng nearShot = readIndexedPng(dir.file("near.png"));
  const IndexedPng farShot = readIndexedPng(dir.file("far.png"));
  ASSERT_EQ(nearShot.pixels.size(), size_t(kScreenBytes));
  ASSERT_EQ(farShot.pixels.size(), size_t(kScreenBytes));
  FrameLoopModel model;
  const std::vector<uint8_t>& background = model.background();

  Box farBox;
  int nearCount = 0, farCount = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int k = y * 320 + x;
      nearCount += nearShot.pixels[k] != background[k];
      if (farShot.pixels[k] != background[k]) {
        ++farCount;
        farBox = {std::min(farBox.minX, x), std::min(farBox.minY, y), std::max(farBox.maxX, x),
                  std::max(farBox.maxY, y)};
      }
    }
  EXPECT_GT(nearCount, 3 * farCount);  // the object shrank
  EXPECT_GT(farCount, 500);
  int trail = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int k = y * 320 + x;
      if (nearShot.pixels[k] != background[k] && !farBox.contains(x, y)) trail += farShot.pixels[k] != background[k];
    }
  EXPECT_EQ(trail, 0);
}

// Three vertices on one point, a face that counts as front (t = 0), far enough that
// at the start angles (127, 20) its depth gives bin 82.
void writeFarMesh(const TempDir& dir) {
  copyDefaultAssets(dir.path(), {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct"});
  writeBytes(dir.file("mask.vtx"), meshFile(3, {7000, 29000, 0, 7000, 29000, 0, 7000, 29000, 0}));
  writeBytes(dir.file("mask.txr"), meshFile(3, {0, 0, 0, 0, 0, 0}));
  writeBytes(dir.file("mask.nrm"), meshFile(3, {0, 0, -256, 0, 0, -256, 0, 0, -256}));
  writeBytes(dir.file("mask.fct"), meshFile(1, {0, 1, 2}));
}

TEST(GeometryEndToEnd, AFaceOutsideTheBinsIsReportedInTextModeAndTheProgramGoesOn) {
  TempDir dir;
  writeFarMesh(dir);
  const std::string shot = dir.file("report.png");
  const std::string script = "frames 3; shot " + shot + "; key esc";
  const RunResult run = runLumivo({"--backend", "headless", "--data", dir.path().string(), "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;
  // The first report comes from the first frame, rendered by selectPhongPlastic; every
  // further frame with the face out of range reports again after a key.
  const std::string line = "\a\nfacet out of bin range 0 ";
  size_t reports = 0;
  for (size_t at = run.out.find(line); at != std::string::npos; at = run.out.find(line, at + 1)) ++reports;
  EXPECT_GE(reports, 3u) << run.out;
  EXPECT_NE(run.out.find(line + "82"), std::string::npos) << run.out;
  // The frame loop went on and Esc ended it as usual.
  EXPECT_NE(run.out.find("Vertices in Object        - 3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Faces in Object           - 1\n"), std::string::npos) << run.out;
  // The screen stayed in text mode, showing the report.
  const std::vector<uint8_t> text = readBytes(dir.file("report.txt"));
  const std::string screen(text.begin(), text.end());
  EXPECT_NE(screen.find("facet out of bin range 0 "), std::string::npos) << screen;
}

}  // namespace
