// copyRect, copyScreen and the six steps of renderFrame.
#include "frame/frame.h"
#include "frame/rect_copy.h"

#include <algorithm>
#include <vector>

#include "unit/geometry/geometry_fixture.h"

namespace {

using CopyTest = GeometryTest;

uint8_t pattern(uint32_t offset) { return uint8_t(1 + offset % 251); }

void fillPattern(uint8_t* buffer) {
  for (uint32_t k = 0; k < kBlockSize; ++k) buffer[k] = pattern(k);
}

int floorDiv4(int v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

// The bytes a rectangle covers: rows minY..maxY, columns from the multiple
// of 4 at or below minX to one before the multiple of 4 at or above maxX, offsets modulo 65536.
std::vector<bool> coveredBytes(ScreenRect r) {
  std::vector<bool> covered(kBlockSize, false);
  const int firstColumn = 4 * floorDiv4(r.minX);
  const int endColumn = 4 * floorDiv4(r.maxX + 3);
  for (int y = r.minY; y <= r.maxY; ++y)
    for (int x = firstColumn; x < endColumn; ++x) covered[uint16_t(y * 320 + x)] = true;
  return covered;
}

// Copies from a patterned source into a zeroed destination; true when exactly the covered bytes arrived.
::testing::AssertionResult copiesExactly(ScreenRect r, const std::vector<bool>& covered) {
  fillPattern(state::buffers.backgroundBuffer);
  std::memset(state::buffers.drawBuffer, 0, kBlockSize);
  copyRect(state::buffers.backgroundBuffer, state::buffers.drawBuffer, r);
  for (uint32_t k = 0; k < kBlockSize; ++k) {
    const uint8_t expected = covered[k] ? pattern(k) : 0;
    if (state::buffers.drawBuffer[k] != expected)
      return ::testing::AssertionFailure() << "offset " << k << " (row " << k / 320 << ", column " << k % 320
                                           << ") is " << int(state::buffers.drawBuffer[k]) << ", expected " << int(expected);
  }
  return ::testing::AssertionSuccess();
}

struct ColumnCase {
  int16_t minX, maxX;
  int firstColumn, lastColumn;  // lastColumn < firstColumn: nothing copied
};

const ColumnCase kColumns[] = {
    {5, 10, 4, 11},   {5, 12, 4, 11},    {5, 13, 4, 15},   {4, 8, 4, 7},
    {0, 319, 0, 319}, {0, 316, 0, 315},  {0, 317, 0, 319}, {317, 317, 316, 319},
    {-3, 2, -4, 3},   {-4, -1, -4, -1},  {4, 4, 4, 3},     {-9, 8, -12, 7},
};

TEST_F(CopyTest, ColumnsAreWidenedToMultiplesOf4) {
  for (const ColumnCase& c : kColumns) {
    const ScreenRect r{c.minX, 20, 22, c.maxX};
    std::vector<bool> covered(kBlockSize, false);
    for (int y = 20; y <= 22; ++y)
      for (int x = c.firstColumn; x <= c.lastColumn; ++x) covered[uint16_t(y * 320 + x)] = true;
    EXPECT_TRUE(copiesExactly(r, covered)) << "minX " << c.minX << " maxX " << c.maxX;
  }
}

TEST_F(CopyTest, NegativeMinXStartsInTheLastBytesOfTheRowAbove) {
  fillPattern(state::buffers.backgroundBuffer);
  copyRect(state::buffers.backgroundBuffer, state::buffers.drawBuffer, {-3, 10, 10, 6});
  EXPECT_EQ(state::buffers.drawBuffer[10 * 320 - 5], 0);
  for (int k = 10 * 320 - 4; k < 10 * 320 + 8; ++k) EXPECT_EQ(state::buffers.drawBuffer[k], pattern(k)) << k;
  EXPECT_EQ(state::buffers.drawBuffer[10 * 320 + 8], 0);
}

TEST_F(CopyTest, FullScreenCopies64000BytesAndLeavesTheRest) {
  std::vector<bool> covered(kBlockSize, false);
  for (uint32_t k = 0; k < kScreenBytes; ++k) covered[k] = true;
  EXPECT_TRUE(copiesExactly(fullScreenRect, covered));
}

struct WrapCase {
  ScreenRect rect;
  const char* what;
};

const WrapCase kWraps[] = {
    {{0, 190, 210, 319}, "rows below 199 run through 64000..65535 and on from offset 0"},
    {{100, 203, 206, 150}, "a row straddling offset 65536 (row 204 starts at 65280)"},
    {{0, -2, 1, 319}, "negative rows are the last rows of the buffer"},
    {{-40, 50, 52, 400}, "a count above 80 runs on into the next row"},
    {{-300, 0, 3, 600}, "a row wider than two screen rows, from the end of the buffer"},
    {{-8, 204, 205, 3}, "a negative minX on the wrapped rows"},
};

TEST_F(CopyTest, RectanglesOffTheScreenWrapModulo65536) {
  for (const WrapCase& c : kWraps) EXPECT_TRUE(copiesExactly(c.rect, coveredBytes(c.rect))) << c.what;
}

TEST_F(CopyTest, RowsBelow199WrapPastTheEndOfTheBuffer) {
  fillPattern(state::buffers.backgroundBuffer);
  copyRect(state::buffers.backgroundBuffer, state::buffers.drawBuffer, {0, 199, 205, 319});
  // Row 204 starts at 65280: 256 bytes to the end, then 0..63; row 205 starts at 64.
  EXPECT_EQ(state::buffers.drawBuffer[64000], pattern(64000));
  EXPECT_EQ(state::buffers.drawBuffer[65535], pattern(65535));
  EXPECT_EQ(state::buffers.drawBuffer[0], pattern(0));
  EXPECT_EQ(state::buffers.drawBuffer[383], pattern(383));
  EXPECT_EQ(state::buffers.drawBuffer[384], 0);
  EXPECT_EQ(state::buffers.drawBuffer[199 * 320 - 1], 0);
}

TEST_F(CopyTest, EmptyRectanglesCopyNothing) {
  const std::vector<bool> nothing(kBlockSize, false);
  EXPECT_TRUE(copiesExactly(emptyRect, nothing));
  EXPECT_TRUE(copiesExactly({0, 10, 9, 319}, nothing)) << "maxY below minY";
  EXPECT_TRUE(copiesExactly({100, 10, 20, 50}, nothing)) << "end below first";
  EXPECT_TRUE(copiesExactly({8, 10, 20, 8}, nothing)) << "count 0";
}

TEST_F(CopyTest, CopyScreenCopiesBytes0To63999Only) {
  fillPattern(state::buffers.backgroundBuffer);
  std::memset(state::buffers.drawBuffer, 0xEE, kBlockSize);
  copyScreen(state::buffers.backgroundBuffer, state::buffers.drawBuffer);
  for (uint32_t k = 0; k < kScreenBytes; ++k) ASSERT_EQ(state::buffers.drawBuffer[k], pattern(k)) << k;
  for (uint32_t k = kScreenBytes; k < kBlockSize; ++k) ASSERT_EQ(state::buffers.drawBuffer[k], 0xEE) << k;
}

// renderFrame on a one-triangle object in front of a patterned background.
class RenderFrameTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    fillPattern(state::buffers.backgroundBuffer);
    std::memset(state::buffers.drawBuffer, 0xEE, kBlockSize);
    std::memset(state::buffers.envMap, 0xD0, kBlockSize);  // every dot in colour 0xD0
    // Unrotated at distance 200: columns (x / 200) + 160, rows (y / 200) + 100.
    placeTriangle(0);
    state::object.modelNormals[0] = state::object.modelNormals[1] = state::object.modelNormals[2] = {0, 0, -256};
    setFace(0, 0, 1, 2);
    state::object.faceCount = 1;
  }

  // A front-facing triangle at columns 150 + shift, 170 + shift and rows 90, 110.
  static void placeTriangle(int shift) {
    state::object.modelVertices[0] = {int16_t((-10 + shift) * 200), -10 * 200, 0};
    state::object.modelVertices[1] = {int16_t((-10 + shift) * 200), 10 * 200, 0};
    state::object.modelVertices[2] = {int16_t((10 + shift) * 200), -10 * 200, 0};
    state::object.vertexCount = 3;
  }

  static bool isBackground(int x, int y) { return state::buffers.drawBuffer[y * 320 + x] == pattern(y * 320 + x); }
  static bool isDot(int x, int y) { return state::buffers.drawBuffer[y * 320 + x] == 0xD0; }
};

void expectRect(ScreenRect r, int16_t minX, int16_t minY, int16_t maxY, int16_t maxX) {
  EXPECT_EQ(r.minX, minX);
  EXPECT_EQ(r.minY, minY);
  EXPECT_EQ(r.maxY, maxY);
  EXPECT_EQ(r.maxX, maxX);
}

TEST_F(RenderFrameTest, FirstFrameRestoresTheWholeScreenAndDotsTheFrontVertices) {
  state::demo.view.fillOn = 0;
  state::demo.rects.frameRect = fullScreenRect;
  renderFrame(state::demo.view, state::demo.rects);
  for (uint32_t k = 0; k < kScreenBytes; ++k) {
    const bool dot = k == 90 * 320 + 150 || k == 110 * 320 + 150 || k == 90 * 320 + 170;
    ASSERT_EQ(state::buffers.drawBuffer[k], dot ? 0xD0 : pattern(k)) << k;
  }
  for (uint32_t k = kScreenBytes; k < kBlockSize; ++k) ASSERT_EQ(state::buffers.drawBuffer[k], 0xEE) << k;
  expectRect(state::demo.rects.frameRect, 150, 90, 110, 170);
  expectRect(state::demo.rects.blitRect, 0, 0, 199, 319);
}

TEST_F(RenderFrameTest, OnlyThePreviousRectangleIsRestoredAndBlitRectIsTheUnion) {
  state::demo.view.fillOn = 0;
  state::demo.rects.frameRect = {20, 30, 40, 50};
  renderFrame(state::demo.view, state::demo.rects);
  // The previous rectangle (columns 20..51 after widening, rows 30..40) shows the background again.
  EXPECT_TRUE(isBackground(20, 30));
  EXPECT_TRUE(isBackground(51, 40));
  EXPECT_EQ(state::buffers.drawBuffer[30 * 320 + 52], 0xEE);
  EXPECT_EQ(state::buffers.drawBuffer[41 * 320 + 20], 0xEE);
  EXPECT_EQ(state::buffers.drawBuffer[29 * 320 + 20], 0xEE);
  EXPECT_EQ(state::buffers.drawBuffer[100 * 320 + 160], 0xEE);  // the new rectangle is not restored this frame
  EXPECT_TRUE(isDot(150, 90));
  expectRect(state::demo.rects.frameRect, 150, 90, 110, 170);
  expectRect(state::demo.rects.blitRect, 20, 30, 110, 170);
}

TEST_F(RenderFrameTest, AMovingObjectLeavesNoTrail) {
  state::demo.view.fillOn = 0;
  state::demo.rects.frameRect = fullScreenRect;
  renderFrame(state::demo.view, state::demo.rects);
  placeTriangle(10);  // 10 pixels to the right
  renderFrame(state::demo.view, state::demo.rects);
  EXPECT_TRUE(isBackground(150, 90));
  EXPECT_TRUE(isBackground(150, 110));
  EXPECT_TRUE(isBackground(170, 90));
  EXPECT_TRUE(isDot(160, 90));
  EXPECT_TRUE(isDot(160, 110));
  EXPECT_TRUE(isDot(180, 90));
  expectRect(state::demo.rects.frameRect, 160, 90, 110, 180);
  expectRect(state::demo.rects.blitRect, 150, 90, 110, 180);  // the screen copy covers the old and the new position
}

// A stand-in run filler: paints each face's bounding box without its right column, like a span.
void paintBoxes(const FaceRun& run, const FillMaps& maps) {
  for (int j = 0; j < run.count; ++j) {
    int minX = 320, maxX = -1, minY = 200, maxY = -1;
    for (const ScreenVertex* v : run.faces[run.order[j]].v) {
      minX = std::min<int>(minX, v->x);
      maxX = std::max<int>(maxX, v->x);
      minY = std::min<int>(minY, v->y);
      maxY = std::max<int>(maxY, v->y);
    }
    for (int y = minY; y <= maxY; ++y)
      for (int x = minX; x < maxX; ++x) maps.target[y * 320 + x] = 0x77;
  }
}

TEST_F(RenderFrameTest, FillingBinsAndDrawsTheFacesThenDotModeErasesThem) {
  for (auto& entry : state::faceRunFillers) entry[0] = entry[1] = paintBoxes;
  state::demo.rects.frameRect = fullScreenRect;
  state::demo.view.fillOn = 1;
  renderFrame(state::demo.view, state::demo.rects);
  EXPECT_EQ(state::buffers.drawBuffer[100 * 320 + 160], 0x77);
  EXPECT_EQ(state::buffers.drawBuffer[110 * 320 + 169], 0x77);
  for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], 0) << "bins emptied by drawBins";

  state::demo.view.fillOn = 0;
  renderFrame(state::demo.view, state::demo.rects);
  for (int y = 90; y <= 110; ++y)
    for (int x = 150; x <= 170; ++x) {
      const bool dot = (x == 150 && (y == 90 || y == 110)) || (x == 170 && y == 90);
      EXPECT_TRUE(dot ? isDot(x, y) : isBackground(x, y)) << x << "," << y;
    }
}

TEST_F(RenderFrameTest, FillOnOtherThan1MeansDots) {
  for (auto& entry : state::faceRunFillers) entry[0] = entry[1] = paintBoxes;
  state::demo.rects.frameRect = fullScreenRect;
  state::demo.view.fillOn = 2;
  renderFrame(state::demo.view, state::demo.rects);
  EXPECT_TRUE(isDot(150, 90));
  EXPECT_TRUE(isBackground(160, 100));
}

TEST_F(RenderFrameTest, AnObjectWithoutVerticesLeavesTheEmptyRectangle) {
  state::object.vertexCount = 0;
  state::object.faceCount = 0;
  state::demo.rects.frameRect = {20, 30, 40, 50};
  renderFrame(state::demo.view, state::demo.rects);
  expectRect(state::demo.rects.frameRect, 319, 199, 0, 0);
  expectRect(state::demo.rects.blitRect, 20, 30, 40, 50);
  renderFrame(state::demo.view, state::demo.rects);  // copyRect of emptyRect copies nothing
  expectRect(state::demo.rects.blitRect, 319, 199, 0, 0);
  EXPECT_EQ(state::buffers.drawBuffer[199 * 320 + 319], 0xEE);
}

}  // namespace
