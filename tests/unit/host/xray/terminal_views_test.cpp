// The terminal's X-ray views made from a frame's X-ray written by hand, and the frame
// times they show.
#include "host/xray/terminal_views.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/xray/bin_scale.h"
#include "host/xray/frame_times.h"

namespace {

// Faces in bins 30, 31 and 40; the left half of the screen drawn by bin 30, a moved-on
// face's pixels in the top rows; one face dropped.
host::FrameXray testFrame() {
  host::FrameXray x;
  x.facesPerBin[30] = 24, x.facesPerBin[31] = 3, x.facesPerBin[40] = 1;
  x.movedOnPerBin[31] = 1;
  x.drawnFaces = 28, x.backFaces = 9, x.movedOn = 1, x.dropped = 1, x.droppedOutOfRange = 1;
  x.binsMap.assign(64000, uint8_t(host::kNoBin));
  x.movedMap.assign(64000, 0);
  for (int y = 0; y < 200; ++y)
    for (int px = 0; px < 160; ++px) x.binsMap[size_t(y) * 320 + size_t(px)] = y < 10 ? 31 : 30;
  for (int y = 0; y < 10; ++y)
    for (int px = 0; px < 160; ++px) x.movedMap[size_t(y) * 320 + size_t(px)] = 1;
  x.restored.minX = 8, x.restored.minY = 20, x.restored.maxX = 100, x.restored.maxY = 60;
  x.copied.minX = 4, x.copied.minY = 18, x.copied.maxX = 101, x.copied.maxY = 61;
  return x;
}

std::string text(const machine::CellLine& line) {
  std::string s;
  for (char32_t c : line.text) s += c < 0x80 ? char(c) : '#';
  return s;
}

bool anyLineHas(const machine::CellView& v, const std::string& what) {
  return std::any_of(v.lines.begin(), v.lines.end(),
                     [&](const machine::CellLine& l) { return text(l).find(what) != std::string::npos; });
}

}  // namespace

TEST(TerminalViews, EveryViewFitsEightyColumnsAndLeavesThePictureRowsIn25) {
  const host::FrameXray x = testFrame();
  for (host::TerminalXrayView view : host::kTerminalXrayViews) {
    const machine::CellView v = host::renderTerminalView(view, x, {{"whole frame", {64, 900, 800, 1200}}});
    SCOPED_TRACE(text(v.caption));
    EXPECT_LE(v.caption.text.size(), 80u);
    for (const machine::CellLine& line : v.lines) EXPECT_LE(line.text.size(), 80u) << text(line);
    EXPECT_LE(v.lines.size(), 6u) << "at least 18 of 25 rows stay the picture's";
  }
}

TEST(TerminalViews, DepthShowsEachPixelsBinTheFacesPerBinAndWhatWasMovedOnOrDropped) {
  const host::FrameXray x = testFrame();
  const machine::CellView v = host::renderTerminalView(host::TerminalXrayView::Depth, x, {});
  const host::BinScale scale = host::binScale(x);
  EXPECT_EQ(scale.nearest, 30);
  EXPECT_EQ(scale.farthest, 40);
  ASSERT_EQ(v.picture.size(), 64000u);
  EXPECT_EQ(v.picture[100 * 320 + 10], scale.colour(30));
  EXPECT_EQ(v.picture[100 * 320 + 200], host::kNoFaceColour);
  EXPECT_EQ(v.picture[0], host::kMovedOnColour) << "every other pixel of a moved-on face";
  EXPECT_EQ(v.picture[1], scale.colour(31));
  EXPECT_NE(scale.colour(30), scale.colour(40));
  // Three rows of bars, then the legend: bin 30's bar full height, bin 40's a step,
  // bin 31's top in white for its moved-on face, empty bins blank.
  ASSERT_GE(v.lines.size(), 4u);
  EXPECT_EQ(v.lines[0].text[30], U'\u2588');
  EXPECT_EQ(v.lines[2].text[30], U'\u2588');
  EXPECT_EQ(v.lines[2].text[40], U'\u2581');
  EXPECT_EQ(v.lines[0].text[40], U' ');
  EXPECT_EQ(v.lines[2].text[0], U' ');
  EXPECT_EQ(v.lines[2].foregrounds[31], host::kMovedOnColour);
  EXPECT_EQ(v.lines[3].backgrounds[30], scale.colour(30));
  EXPECT_EQ(v.lines[3].backgrounds[40], scale.colour(40));
  EXPECT_NE(v.lines[3].backgrounds[50], scale.colour(40)) << "bins past the frame's are not in the ramp";
  EXPECT_TRUE(anyLineHas(v, "moved on 1 (white)"));
  EXPECT_TRUE(anyLineHas(v, "dropped 1: 1 out of range, 0 no room"));
}

TEST(TerminalViews, RectanglesGiveSizesAndBytesAndOutlineWholeGroupsOfFourColumns) {
  const host::FrameXray x = testFrame();
  const machine::CellView v = host::renderTerminalView(host::TerminalXrayView::Rectangles, x, {});
  EXPECT_TRUE(anyLineHas(
      v, "restored 93 x 41 at (8, 20)..(100, 60), " + std::to_string(host::rectBytes(x.restored)) + " bytes"));
  EXPECT_TRUE(
      anyLineHas(v, "copied   98 x 44 at (4, 18)..(101, 61), " + std::to_string(host::rectBytes(x.copied)) + " bytes"));
  ASSERT_EQ(v.outlines.size(), 2u);
  // Columns 8..100: rectBytes moves the groups from 8 up to 103.
  EXPECT_EQ(v.outlines[1].minX, 8);
  EXPECT_EQ(v.outlines[1].maxX + 1, 8 + int(host::rectBytes(x.restored)) / 41);
  EXPECT_EQ(v.outlines[0].outset, 1) << "the copied one stays apart where both are the same";
  host::FrameXray empty = x;
  empty.copied = emptyRect;
  EXPECT_TRUE(
      anyLineHas(host::renderTerminalView(host::TerminalXrayView::Rectangles, empty, {}), "copied   none, 0 bytes"));
}

TEST(TerminalViews, FrameTimesKeepTheLast64AndTimingShowsTheirSpread) {
  host::FrameTimes times;
  EXPECT_EQ(times.spread().count, 0u);
  EXPECT_TRUE(anyLineHas(
      host::renderTerminalView(host::TerminalXrayView::Timing, {}, {{"whole frame", times.spread()}}), "none yet"));
  times.add(100000);  // pushed out by the 64 after it
  for (int i = 1; i <= 64; ++i) times.add(uint64_t(i * 10));
  const host::TimeSpread s = times.spread();
  EXPECT_EQ(s.count, 64u);
  EXPECT_EQ(s.min, 10u);
  EXPECT_EQ(s.max, 640u);
  EXPECT_EQ(s.mean, 325u);
  const machine::CellView v = host::renderTerminalView(host::TerminalXrayView::Timing, {},
                                                       {{"whole frame", s}, {"a part of it", {64, 7, 5, 9}}});
  EXPECT_TRUE(v.picture.empty()) << "the screen itself stays in view";
  EXPECT_TRUE(anyLineHas(v, "over the last 64 frames"));
  EXPECT_TRUE(anyLineHas(v, "whole frame            325        10       640"));
  EXPECT_TRUE(anyLineHas(v, "a part of it             7         5         9")) << "a row for each part timed";
}
