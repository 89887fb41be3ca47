// The back-face test, the depth bins, the out-of-range report and the draw order.
#include "geometry/bins.h"

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/geometry_kernels.h"
#include "geometry_fixture.h"
#include "raster/fillers.h"
#include "shading/shade_table.h"
#include "support/simd_paths.h"

namespace {

// The faces handed to the run fillers, in order, and which table entry took them.
std::vector<uint16_t> drawnFaces;
std::vector<int> drawnBy;

template <int Entry>
void recordRun(const FaceRun& run, const FillMaps&) {
  EXPECT_EQ(run.faces, state::object.faces);
  for (int j = 0; j < run.count; ++j) drawnFaces.push_back(run.order[j]);
  drawnBy.push_back(Entry);
}

class BinsTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    drawnFaces.clear();
    drawnBy.clear();
    state::faceRunFillers[PhongPlastic][0] = recordRun<0>;
    state::faceRunFillers[PhongPlastic][1] = recordRun<1>;
    state::faceRunFillers[Metal][0] = recordRun<2>;
    state::faceRunFillers[Metal][1] = recordRun<3>;
    state::faceRunFillers[PhongTexture][0] = recordRun<4>;
    state::faceRunFillers[PhongTexture][1] = recordRun<5>;
  }

  // Face i: a small front-facing triangle whose three vertices (3i .. 3i + 2) have these depths.
  static void addFrontFace(uint16_t i, int16_t z1, int16_t z2, int16_t z3) {
    const auto first = static_cast<uint16_t>(3 * i);
    setScreenVertex(first, 10, 10, z1);
    setScreenVertex(static_cast<uint16_t>(first + 1), 10, 20, z2);
    setScreenVertex(static_cast<uint16_t>(first + 2), 20, 10, z3);
    setFace(i, first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2));
    if (state::object.faceCount <= i) state::object.faceCount = i + 1;
  }

  // faceCount front faces, all with depth 0 (bin 40), sharing three vertices.
  static void addSharedFrontFaces(uint16_t count) {
    setScreenVertex(0, 10, 10);
    setScreenVertex(1, 10, 20);
    setScreenVertex(2, 20, 10);
    for (uint16_t i = 0; i < count; ++i) setFace(i, 0, 1, 2);
    state::object.faceCount = count;
  }
};

struct Triangle {
  int16_t x1, y1, x2, y2, x3, y3;
  bool front;
  const char* what;
};

const Triangle kTriangles[] = {
    {0, 0, 0, 10, 10, 0, true, "counter-clockwise on the screen, t = 100"},
    {0, 0, 10, 0, 0, 10, false, "clockwise, t = -100"},
    {0, 0, 5, 5, 10, 10, true, "three points on a line, t = 0"},
    {7, 7, 7, 7, 7, 7, true, "one point, t = 0"},
    {0, 0, 0, 128, 256, 0, true, "area 16384, t = 32768"},
    {0, 0, 256, 0, 0, 128, false, "area 16384 turned away, t = -32768"},
    {0, 0, 0, 200, 300, 0, true, "area 30000, t = 60000"},
    {0, 0, 300, 0, 0, 200, false, "area 30000 turned away, t = -60000"},
    {-20000, -20000, -20000, 20000, 20000, -20000, true, "differences of 40000, t = 1.6e9"},
    {-20000, -20000, 20000, -20000, -20000, 20000, false, "differences of 40000 turned away"},
};

TEST_F(BinsTest, BackFaceTest) {
  for (const Triangle& c : kTriangles) {
    setScreenVertex(0, c.x1, c.y1);
    setScreenVertex(1, c.x2, c.y2);
    setScreenVertex(2, c.x3, c.y3);
    setFace(0, 0, 1, 2);
    EXPECT_EQ(isFrontFace(state::object.faces[0]), c.front) << c.what;
  }
}

struct DepthCase {
  int16_t z1, z2, z3;
  int bin;
};

const DepthCase kDepths[] = {
    {0, 0, 0, 40},
    {-1, -1, -1, 37},
    {2047, 2047, 2047, 40},
    {2048, 2048, 2048, 43},
    {2048, 0, 2047, 41},
    {-2048, -2048, -2048, 37},
    {-2049, 0, 0, 38},
    {-32768, -32768, -16384, 0},
    {30720, 30720, 18432, 79},
};

TEST_F(BinsTest, BinNumberIsTheSumOfTheShiftedDepthsPlus40) {
  for (const DepthCase& c : kDepths) {
    addFrontFace(0, c.z1, c.z2, c.z3);
    binFaces(state::object, state::buffers, state::bins);
    for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], b == c.bin ? 1 : 0) << "bin " << b;
    EXPECT_EQ(binEntry(c.bin, 0), 0);
    state::bins.binCounts[c.bin] = 0;
  }
}

TEST_F(BinsTest, BackFacesAreNotBinned) {
  addFrontFace(0, 0, 0, 0);
  setFace(1, 0, 2, 1);  // the same triangle the other way round
  addFrontFace(2, 0, 0, 0);
  state::object.faceCount = 3;
  binFaces(state::object, state::buffers, state::bins);
  EXPECT_EQ(state::bins.binCounts[40], 2);
  EXPECT_EQ(binEntry(40, 0), 0);
  EXPECT_EQ(binEntry(40, 1), 2);
}

TEST_F(BinsTest, The129thFaceOfABinGoesToTheNextFartherBinAndIsDrawnFirst) {
  addSharedFrontFaces(130);
  binFaces(state::object, state::buffers, state::bins);
  EXPECT_EQ(state::bins.binCounts[40], 128);
  EXPECT_EQ(state::bins.binCounts[41], 2);
  EXPECT_EQ(binEntry(40, 127), 127);
  EXPECT_EQ(binEntry(41, 0), 128);
  EXPECT_EQ(binEntry(41, 1), 129);

  drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
  ASSERT_EQ(drawnFaces.size(), 130u);
  EXPECT_EQ(drawnFaces[0], 128);
  EXPECT_EQ(drawnFaces[1], 129);
  for (uint16_t j = 0; j < 128; ++j) EXPECT_EQ(drawnFaces[2 + j], j);
  for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], 0);
}

TEST_F(BinsTest, AFaceIsPassedOverEveryFullBin) {
  state::bins.binCounts[40] = state::bins.binCounts[41] = state::bins.binCounts[42] = 128;
  addFrontFace(0, 0, 0, 0);
  binFaces(state::object, state::buffers, state::bins);
  EXPECT_EQ(state::bins.binCounts[43], 1);
  EXPECT_EQ(binEntry(43, 0), 0);
}

TEST_F(BinsTest, AFaceWithNoBinLeftIsDroppedAndNothingIsWrittenPastBin79) {
  setVideoMode(0x13);
  for (int b = 75; b < kBinCount; ++b) state::bins.binCounts[b] = 128;
  std::memset(state::buffers.binBuffer, 0xAB, kBlockSize);
  addFrontFace(0, 30720, 30720, 18432);  // bin 79
  addFrontFace(1, 30720, 30720, 10240);  // bin 75
  binFaces(state::object, state::buffers, state::bins);
  for (int b = 75; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], 128) << "bin " << b;
  for (uint32_t offset = 0; offset < kBlockSize; ++offset) ASSERT_EQ(state::buffers.binBuffer[offset], 0xAB) << offset;
  EXPECT_EQ(machine::videoMode(), 0x13);  // a dropped face is not reported
  EXPECT_EQ(machine::textScreenLines().find("facet"), std::string::npos);
}

TEST_F(BinsTest, BinOutOfRangeSwitchesToTextModePrintsWaitsAndDropsTheFace) {
  setVideoMode(0x13);
  machine::pushKey('q');  // consumed by the wait, not acted on
  addFrontFace(0, 0, 0, 0);
  addFrontFace(1, 30720, 30720, 20480);   // bin 80
  addFrontFace(2, -32768, -32768, -18432);  // bin -1
  addFrontFace(3, 0, 0, 0);
  testing::internal::CaptureStdout();
  binFaces(state::object, state::buffers, state::bins);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\a\nfacet out of bin range 1 80\a\nfacet out of bin range 2 -1");
  EXPECT_EQ(machine::videoMode(), 3);
  EXPECT_EQ(machine::keysQueued(), 0u);
  // Each report sets mode 3 again, which clears the text screen: the last line is shown.
  EXPECT_NE(machine::textScreenLines().find("facet out of bin range 2 -1"), std::string::npos);
  EXPECT_EQ(state::bins.binCounts[40], 2);
  EXPECT_EQ(binEntry(40, 0), 0);
  EXPECT_EQ(binEntry(40, 1), 3);
  for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], b == 40 ? 2 : 0) << "bin " << b;
}

TEST_F(BinsTest, BinsAreDrawnFarToNearEachInInsertionOrder) {
  addFrontFace(0, 0, 0, 0);              // bin 40
  addFrontFace(1, -32768, -32768, -16384);  // bin 0
  addFrontFace(2, 30720, 30720, 18432);  // bin 79
  addFrontFace(3, 2048, 0, 0);           // bin 41
  addFrontFace(4, 0, 0, 0);              // bin 40
  binFaces(state::object, state::buffers, state::bins);
  drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
  EXPECT_EQ(drawnFaces, (std::vector<uint16_t>{2, 3, 0, 4, 1}));
  for (int b = 0; b < kBinCount; ++b) EXPECT_EQ(state::bins.binCounts[b], 0);
  drawnFaces.clear();
  drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);  // the bins were emptied
  EXPECT_TRUE(drawnFaces.empty());
}

// Faces the lister marks as drawing nothing keep their places in the bins (a full bin still
// passes the next face on), and drawBins leaves them out of the run, the others in order.
TEST_F(BinsTest, MarkedEmptyFacesTakeTheirPlaceInTheBinsButAreNotDrawn) {
  std::vector<uint16_t> drawing;
  for (uint16_t i = 0; i < 130; ++i) {
    addFrontFace(i, 0, 0, 0);
    if (i % 3 == 0) {
      // All three corners on one row: a front face (its area is zero) with no scanline.
      for (int k = 0; k < 3; ++k) state::object.screenVertices[3 * i + k].y = 10;
    } else {
      drawing.push_back(i);
    }
  }
  std::vector<uint16_t> all(130);
  for (uint16_t i = 0; i < 130; ++i) all[i] = i;
  // Far to near: the two faces passed on to bin 41 first.
  const auto farToNear = [](std::vector<uint16_t> faces) {
    std::rotate(faces.begin(), std::find_if(faces.begin(), faces.end(), [](uint16_t i) { return i >= 128; }), faces.end());
    return faces;
  };
  for (SimdPath path : runnableSimdPaths()) {
    ScopedSimdPath use(path);
    const bool marks = geometryKernels(path).listFrontFacesMarkingEmpty != nullptr;
    drawnFaces.clear();
    state::bins.markEmpty = true;
    binFaces(state::object, state::buffers, state::bins);
    EXPECT_EQ(state::bins.binCounts[40], 128) << simdPathName(path);
    EXPECT_EQ(state::bins.binCounts[41], 2) << simdPathName(path);
    for (uint16_t j = 0; j < 128; ++j) ASSERT_EQ(binEntry(40, j) & kFaceIndexBits, j) << simdPathName(path);
    drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
    EXPECT_EQ(drawnFaces, farToNear(marks ? drawing : all)) << simdPathName(path);
    if (marks) {
      EXPECT_TRUE(state::bins.markEmpty) << simdPathName(path) << ": a third of the faces were empty";
    }
  }
}

// Every bin holding a different number of faces (0 to 36), marked and unmarked ones mixed
// and the bins filled in turn: the run is each bin's unmarked faces in face order, far to near.
TEST_F(BinsTest, TheRunOfManyBinsLeavesOutTheMarkedFacesOfEach) {
  // Three vertices of each bin's depth for drawing faces, three more on one row for empty ones.
  for (int bin = 0; bin < kBinCount; ++bin) {
    const int sum = bin - 40, d0 = sum / 3, d1 = (sum - d0) / 2, d2 = sum - d0 - d1;
    const int16_t z[3] = {int16_t(d0 * 2048), int16_t(d1 * 2048), int16_t(d2 * 2048)};
    const int16_t xs[3] = {10, 10, 20}, ys[3] = {10, 20, 10};
    for (int k = 0; k < 3; ++k) {
      setScreenVertex(uint16_t(6 * bin + k), xs[k], ys[k], z[k]);
      setScreenVertex(uint16_t(6 * bin + 3 + k), int16_t(10 + 5 * k), 10, z[k]);
    }
  }
  std::vector<int> left(kBinCount);
  for (int bin = 0; bin < kBinCount; ++bin) left[size_t(bin)] = bin * 7 % 37;
  std::vector<std::vector<uint16_t>> drawingOf(kBinCount), allOf(kBinCount);
  uint16_t faces = 0;
  for (bool any = true; any;) {
    any = false;
    for (int bin = 0; bin < kBinCount; ++bin) {
      if (left[size_t(bin)] == 0) continue;
      --left[size_t(bin)], any = true;
      const bool empty = faces * 5 % 3 == 0;
      const auto first = uint16_t(6 * bin + (empty ? 3 : 0));
      setFace(faces, first, uint16_t(first + 1), uint16_t(first + 2));
      allOf[size_t(bin)].push_back(faces);
      if (!empty) drawingOf[size_t(bin)].push_back(faces);
      ++faces;
    }
  }
  state::object.faceCount = faces;
  for (SimdPath path : runnableSimdPaths()) {
    ScopedSimdPath use(path);
    const auto& expectedOf = geometryKernels(path).listFrontFacesMarkingEmpty != nullptr ? drawingOf : allOf;
    std::vector<uint16_t> expected;
    for (int bin = kBinCount - 1; bin >= 0; --bin)
      expected.insert(expected.end(), expectedOf[size_t(bin)].begin(), expectedOf[size_t(bin)].end());
    drawnFaces.clear();
    state::bins.markEmpty = true;
    binFaces(state::object, state::buffers, state::bins);
    for (int bin = 0; bin < kBinCount; ++bin)
      ASSERT_EQ(state::bins.binCounts[bin], int(allOf[size_t(bin)].size())) << "bin " << bin << ", " << simdPathName(path);
    drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
    EXPECT_EQ(drawnFaces, expected) << simdPathName(path);
  }
}

struct DispatchCase {
  RenderStyle style;
  int16_t bump;
  int entry;
};

const DispatchCase kDispatch[] = {
    {PhongPlastic, 0, 0}, {PhongPlastic, 1, 1}, {Metal, 0, 2},
    {Metal, 1, 3},        {PhongTexture, 0, 4}, {PhongTexture, 1, 5},
};

TEST_F(BinsTest, TheFillerIsChosenByRenderStyleAndBumpOn) {
  addFrontFace(0, 0, 0, 0);
  for (const DispatchCase& c : kDispatch) {
    state::demo.view.renderStyle = c.style;
    state::demo.view.bumpOn = c.bump;
    drawnBy.clear();
    binFaces(state::object, state::buffers, state::bins);
    drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
    EXPECT_EQ(drawnBy, std::vector<int>{c.entry}) << "style " << int(c.style) << " bump " << c.bump;
  }
}

TEST_F(BinsTest, TheTableHoldsTheRunFillerOfEachStyleAndBumpFlag) {
  // Plastic and metal share the environment fillers; the bump entries add bumpMap.
  EXPECT_EQ(savedFillers[PhongPlastic][0], fillEnvFaces);
  EXPECT_EQ(savedFillers[PhongPlastic][1], fillBumpEnvFaces);
  EXPECT_EQ(savedFillers[Metal][0], fillEnvFaces);
  EXPECT_EQ(savedFillers[Metal][1], fillBumpEnvFaces);
  EXPECT_EQ(savedFillers[PhongTexture][0], fillTexturedFaces);
  EXPECT_EQ(savedFillers[PhongTexture][1], fillBumpTexturedFaces);
}

// Each table entry hands the face and the maps its style reads to its filler: drawing the face
// through drawBins gives the same pixels as calling the triangle filler directly with those maps.
TEST_F(BinsTest, EachEntryFillsWithTheMapsOfItsStyle) {
  std::memcpy(state::faceRunFillers, savedFillers, sizeof savedFillers);
  for (uint32_t k = 0; k < kBlockSize; ++k) {
    state::buffers.envMap[k] = uint8_t(1 + k % 253);
    state::buffers.textureMap[k] = uint8_t((k * 7 + (k >> 8)) & 31);
    state::buffers.bumpMap[k] = uint8_t((k * 13) ^ (k >> 8));
  }
  for (int k = 0; k < kShadeTableSize; ++k) state::tables.ShadeTable[k] = uint8_t(1 + k % 241);
  setScreenVertex(0, 40, 30, 0, 20, 200).tu = 10;
  setScreenVertex(1, 60, 120, 0, 140, 40).tu = 250;
  setScreenVertex(2, 200, 50, 0, 230, 120).tv = 90;
  setFace(0, 0, 1, 2);
  state::object.faceCount = 1;
  const auto& [v1, v2, v3] = state::object.faces[0].v;

  struct {
    RenderStyle style;
    int16_t bump;
    void (*direct)(const ScreenVertex&, const ScreenVertex&, const ScreenVertex&);
  } cases[] = {
      // Each triangle filler is handed only the maps its style reads, so a filler that
      // read another map would meet a null pointer.
      {PhongPlastic, 0, [](auto& a, auto& b, auto& c) { fillEnvTriangle(a, b, c, {state::buffers.envMap, nullptr, nullptr, nullptr, state::buffers.drawBuffer}); }},
      {Metal, 0, [](auto& a, auto& b, auto& c) { fillEnvTriangle(a, b, c, {state::buffers.envMap, nullptr, nullptr, nullptr, state::buffers.drawBuffer}); }},
      {PhongPlastic, 1, [](auto& a, auto& b, auto& c) { fillBumpEnvTriangle(a, b, c, {state::buffers.envMap, nullptr, state::buffers.bumpMap, nullptr, state::buffers.drawBuffer}); }},
      {Metal, 1, [](auto& a, auto& b, auto& c) { fillBumpEnvTriangle(a, b, c, {state::buffers.envMap, nullptr, state::buffers.bumpMap, nullptr, state::buffers.drawBuffer}); }},
      {PhongTexture, 0,
       [](auto& a, auto& b, auto& c) { fillTexturedTriangle(a, b, c, {state::buffers.envMap, state::buffers.textureMap, nullptr, state::tables.ShadeTable, state::buffers.drawBuffer}); }},
      {PhongTexture, 1,
       [](auto& a, auto& b, auto& c) { fillBumpTexturedTriangle(a, b, c, {state::buffers.envMap, state::buffers.textureMap, state::buffers.bumpMap, state::tables.ShadeTable, state::buffers.drawBuffer}); }},
  };
  std::vector<uint8_t> direct(kBlockSize);
  for (const auto& c : cases) {
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    c.direct(*v1, *v2, *v3);
    std::memcpy(direct.data(), state::buffers.drawBuffer, kBlockSize);
    int painted = 0;
    for (uint8_t b : direct) painted += b != 0;
    EXPECT_GT(painted, 1000) << "style " << int(c.style) << " bump " << c.bump;

    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    state::demo.view.renderStyle = c.style;
    state::demo.view.bumpOn = c.bump;
    binFaces(state::object, state::buffers, state::bins);
    drawBins(state::demo.view, state::object, state::buffers, state::tables.ShadeTable, state::bins);
    EXPECT_EQ(std::memcmp(state::buffers.drawBuffer, direct.data(), kBlockSize), 0) << "style " << int(c.style) << " bump " << c.bump;
  }
}

}  // namespace
