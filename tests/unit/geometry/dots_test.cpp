// Dot mode.
#include "geometry/dots.h"

#include "geometry_fixture.h"

namespace {

using DotsTest = GeometryTest;

struct DotCase {
  int16_t x, y, eu, ev;
  uint16_t offset;  // where the dot lands in the target
  const char* what;
};

const DotCase kDots[] = {
    {0, 0, 7, 3, 0, "the first pixel"},
    {319, 199, 7, 3, 199 * 320 + 319, "the last pixel of the screen"},
    {5, -1, 7, 3, uint16_t((255 * 320 + 5) % 65536), "row -1 is row 255, wrapped into the image"},
    {5, 256, 7, 3, 5, "row 256 is row 0"},
    {-1, 0, 7, 3, 65535, "column -1 is the last byte of the buffer"},
    {330, 10, 7, 3, 10 * 320 + 330, "column 330 runs into the next row"},
    {100, 100, 263, -253, 100 * 320 + 100, "eu and ev are taken modulo 256"},
};

TEST_F(DotsTest, PlotVertexDotReadsRowEvColumnEuAndWrapsTheRow) {
  state::buffers.envMap[3 * 256 + 7] = 42;  // row 3 (ev), column 7 (eu)
  state::buffers.envMap[7 * 256 + 3] = 99;  // the filler's way round: must not be used
  for (const DotCase& c : kDots) {
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    plotVertexDot(c.x, c.y, c.eu, c.ev, state::buffers.envMap, state::buffers.drawBuffer);
    EXPECT_EQ(state::buffers.drawBuffer[c.offset], 42) << c.what;
    int written = 0;
    for (uint32_t k = 0; k < kBlockSize; ++k) written += state::buffers.drawBuffer[k] != 0;
    EXPECT_EQ(written, 1) << c.what;
  }
}

TEST_F(DotsTest, DrawDotsPlotsTheThreeVerticesOfEveryFrontFaceOnly) {
  for (int k = 0; k < 256; ++k) state::buffers.envMap[k * 256 + k] = uint8_t(k);
  // Vertices 0..3: a front face 0,1,2 and a back face 0,3,1 (vertex 3 used only by it).
  setScreenVertex(0, 10, 10, 0, 11, 11);
  setScreenVertex(1, 10, 20, 0, 12, 12);
  setScreenVertex(2, 20, 10, 0, 13, 13);
  setScreenVertex(3, 30, 30, 0, 14, 14);
  setFace(0, 0, 1, 2);
  setFace(1, 0, 3, 1);  // t = (20)(10 - 20) - (20)(10 - 10) = -200: back
  state::object.faceCount = 2;
  ASSERT_FALSE(isFrontFace(state::object.faces[1]));
  drawDots(state::object, state::buffers);
  EXPECT_EQ(state::buffers.drawBuffer[10 * 320 + 10], 11);
  EXPECT_EQ(state::buffers.drawBuffer[20 * 320 + 10], 12);
  EXPECT_EQ(state::buffers.drawBuffer[10 * 320 + 20], 13);
  EXPECT_EQ(state::buffers.drawBuffer[30 * 320 + 30], 0);
  int written = 0;
  for (uint32_t k = 0; k < kBlockSize; ++k) written += state::buffers.drawBuffer[k] != 0;
  EXPECT_EQ(written, 3);
  for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], 0);
}

TEST_F(DotsTest, CollinearFacesAreDotted) {
  state::buffers.envMap[0] = 5;
  setScreenVertex(0, 1, 1);
  setScreenVertex(1, 2, 2);
  setScreenVertex(2, 3, 3);
  setFace(0, 0, 1, 2);
  state::object.faceCount = 1;
  drawDots(state::object, state::buffers);
  EXPECT_EQ(state::buffers.drawBuffer[1 * 320 + 1], 5);
  EXPECT_EQ(state::buffers.drawBuffer[2 * 320 + 2], 5);
  EXPECT_EQ(state::buffers.drawBuffer[3 * 320 + 3], 5);
}

}  // namespace
