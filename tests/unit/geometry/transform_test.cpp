// Vertex transform and projection.
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/geometry_kernels.h"
#include "geometry_fixture.h"
#include "support/simd_paths.h"

namespace {

using TransformTest = GeometryTest;

struct Projected {
  int16_t x, y, z;
};

Projected projectOne(Point3 p) {
  state::object.modelVertices[0] = {p.x, p.y, p.z};
  state::object.modelNormals[0] = {0, 0, -256};
  state::object.vertexCount = 1;
  state::demo.rects.frameRect = emptyRect;
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  return {state::object.screenVertices[0].x, state::object.screenVertices[0].y, state::object.screenVertices[0].z};
}

struct UnrotatedCase {
  Point3 vertex;
  int16_t viewDistance;
  Projected expected;
};

// With both angles 0 a vertex passes unrotated and projects to (x / d + 160, y / d + 100),
// d = (z >> 8) + viewDistance, every division truncating toward zero.
const UnrotatedCase kUnrotated[] = {
    {{0, 0, 0}, 200, {160, 100, 0}},
    {{-399, 0, 0}, 200, {159, 100, 0}},       // -1.995 truncates to -1, not -2
    {{-1, 0, 0}, 200, {160, 100, 0}},         // -0.005 truncates to 0
    {{399, -399, 0}, 200, {161, 99, 0}},
    {{-399, 0, -300}, 200, {158, 100, -300}},  // -300 >> 8 is -2: d 198, -2.015 -> -2
    {{1000, 1000, 512}, 200, {164, 104, 512}},  // d 202
    {{0, -1000, -32768}, 200, {160, 87, -32768}},  // d 72, the smallest divisor
    {{32767, -32768, 32767}, 2000, {175, 85, 32767}},  // d 2127, the largest
    {{-32768, 32767, 0}, 200, {-3, 263, 0}},  // off the screen, not limited
};

TEST_F(TransformTest, UnrotatedVerticesProjectWithTruncatingDivision) {
  for (const UnrotatedCase& c : kUnrotated) {
    state::demo.view.viewDistance = c.viewDistance;
    const Projected p = projectOne(c.vertex);
    EXPECT_EQ(p.x, c.expected.x) << c.vertex.x << "," << c.vertex.y << "," << c.vertex.z;
    EXPECT_EQ(p.y, c.expected.y) << c.vertex.x << "," << c.vertex.y << "," << c.vertex.z;
    EXPECT_EQ(p.z, c.expected.z) << c.vertex.x << "," << c.vertex.y << "," << c.vertex.z;
  }
}

// Angle 256 is half a turn: cos exactly -256 and sin exactly 0, so the rotation is exact.
TEST_F(TransformTest, HalfTurnsNegateTwoCoordinatesExactly) {
  const Point3 vertices[] = {{100, 300, 512}, {-1234, 567, -890}, {7, -3000, 4095}, {-32767, 32767, -32767}};
  for (const Point3& v : vertices) {
    state::demo.view.angleX = 0;
    state::demo.view.angleY = 0;
    const Projected flippedX = projectOne({v.x, int16_t(-v.y), int16_t(-v.z)});
    const Projected flippedY = projectOne({int16_t(-v.x), v.y, int16_t(-v.z)});
    state::demo.view.angleX = 256;
    const Projected turnedX = projectOne(v);
    state::demo.view.angleX = 0;
    state::demo.view.angleY = 256;
    const Projected turnedY = projectOne(v);
    EXPECT_EQ(turnedX.x, flippedX.x);
    EXPECT_EQ(turnedX.y, flippedX.y);
    EXPECT_EQ(turnedX.z, flippedX.z);
    EXPECT_EQ(turnedY.x, flippedY.x);
    EXPECT_EQ(turnedY.y, flippedY.y);
    EXPECT_EQ(turnedY.z, flippedY.z);
  }
}

TEST_F(TransformTest, QuarterTurnAboutXSwapsDepthAndRow) {
  // angleX 128: cos 0, sin 256, so y1 = -z and z1 = y.
  state::demo.view.angleX = 128;
  const Projected p = projectOne({0, 2000, -4000});
  EXPECT_EQ(p.z, 2000);
  EXPECT_EQ(p.y, 4000 / ((2000 >> 8) + 200) + 100);
  EXPECT_EQ(p.x, 160);
}

TEST_F(TransformTest, ShiftsRoundTowardMinusInfinity) {
  // angleX 64 gives cos = sin = 181: z1 = (-1 x 181) >> 8 = -1, where truncation would give 0.
  state::demo.view.angleX = 64;
  EXPECT_EQ(projectOne({0, -1, 0}).z, -1);
  EXPECT_EQ(projectOne({0, 1, 0}).z, 0);
}

TEST_F(TransformTest, RotatedCoordinatesKeepTheirLow16Bits) {
  // angleY 64: x2 = (-32768 x 181 - 32767 x 181) >> 8 = -46336, whose low 16 bits are 19200;
  // z2 = -1, so d = 199 and the column is 19200 / 199 + 160 = 256.
  state::demo.view.angleY = 64;
  const Projected p = projectOne({-32768, 0, 32767});
  EXPECT_EQ(p.z, -1);
  EXPECT_EQ(p.x, 256);
}

struct RotatedCase {
  int16_t angleX, angleY, viewDistance;
  Point3 vertex, normal;
  int16_t x, y, z, eu, ev;
};

// Expected values worked out from the transform's formulas outside this code base.
const RotatedCase kRotated[] = {
    {127, 20, 200, {100, -200, 300}, {0, 0, -256}, 160, 99, -166, 128, 255},
    {127, 20, 200, {-1234, 567, -890}, {150, -150, 120}, 154, 104, 237, 218, 67},
    {300, 450, 750, {5000, -7000, 12000}, {-200, 100, -130}, 159, 116, -8268, 76, 51},
    {511, 1, 2000, {-30000, 30000, -30000}, {256, 0, 0}, 145, 115, -30469, 255, 128},
    {64, 64, 200, {0, -1, 0}, {0, 0, 256}, 160, 100, -1, 64, 37},
};

TEST_F(TransformTest, RotatedVerticesAndNormals) {
  for (const RotatedCase& c : kRotated) {
    state::demo.view.angleX = c.angleX;
    state::demo.view.angleY = c.angleY;
    state::demo.view.viewDistance = c.viewDistance;
    state::object.modelVertices[0] = {c.vertex.x, c.vertex.y, c.vertex.z};
    state::object.modelNormals[0] = {c.normal.x, c.normal.y, c.normal.z};
    state::object.vertexCount = 1;
    transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
    const ScreenVertex& v = state::object.screenVertices[0];
    EXPECT_EQ(v.x, c.x) << "angles " << c.angleX << " " << c.angleY;
    EXPECT_EQ(v.y, c.y) << "angles " << c.angleX << " " << c.angleY;
    EXPECT_EQ(v.z, c.z) << "angles " << c.angleX << " " << c.angleY;
    EXPECT_EQ(v.eu, c.eu) << "angles " << c.angleX << " " << c.angleY;
    EXPECT_EQ(v.ev, c.ev) << "angles " << c.angleX << " " << c.angleY;
  }
}

TEST_F(TransformTest, SingleVertexSetsAllFourBoundsOfTheEmptyRectangle) {
  // -12000 / 200 + 160 = 100, -10000 / 200 + 100 = 50.
  setModel({{-12000, -10000, 0}});
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::demo.rects.frameRect.minX, 100);
  EXPECT_EQ(state::demo.rects.frameRect.minY, 50);
  EXPECT_EQ(state::demo.rects.frameRect.maxY, 50);
  EXPECT_EQ(state::demo.rects.frameRect.maxX, 100);
}

TEST_F(TransformTest, EveryVertexIsComparedWithBothBounds) {
  // Falling columns and rows: each vertex lowers the minimum; only the first raises the maximum.
  setModel({{8000, 6000, 0}, {0, 0, 0}, {-8000, -6000, 0}});
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::demo.rects.frameRect.minX, 120);
  EXPECT_EQ(state::demo.rects.frameRect.minY, 70);
  EXPECT_EQ(state::demo.rects.frameRect.maxY, 130);
  EXPECT_EQ(state::demo.rects.frameRect.maxX, 200);
}

TEST_F(TransformTest, OffScreenVerticesWidenTheRectangleBeyondTheScreen) {
  setModel({{-32768, -32768, 0}, {32767, 32767, 0}, {0, 0, 0}});
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::demo.rects.frameRect.minX, -3);
  EXPECT_EQ(state::demo.rects.frameRect.minY, -63);
  EXPECT_EQ(state::demo.rects.frameRect.maxY, 263);
  EXPECT_EQ(state::demo.rects.frameRect.maxX, 323);
}

TEST_F(TransformTest, NoVerticesLeaveTheEmptyRectangle) {
  state::object.vertexCount = 0;
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::demo.rects.frameRect.minX, emptyRect.minX);
  EXPECT_EQ(state::demo.rects.frameRect.minY, emptyRect.minY);
  EXPECT_EQ(state::demo.rects.frameRect.maxY, emptyRect.maxY);
  EXPECT_EQ(state::demo.rects.frameRect.maxX, emptyRect.maxX);
}

TEST_F(TransformTest, NormalAlongXAtAngleY64ReadsEntry218) {
  // nx2 = 256 x 181 >> 8 = 181, index (181 + 256) >> 1 = 218; ny1 = 0 gives index 128.
  for (int i = 0; i < 256; ++i) state::tables.SphereTable[i] = int16_t(i % 245);
  state::tables.SphereTable[218] = 201;
  state::tables.SphereTable[128] = 127;
  setModel({{0, 0, 0}});
  state::object.modelNormals[0] = {256, 0, 0};
  state::demo.view.angleY = 64;
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::object.screenVertices[0].eu, 201);
  EXPECT_EQ(state::object.screenVertices[0].ev, 127);
}

TEST_F(TransformTest, RowOfTheSphereMapComesFromXAndColumnFromY) {
  setModel({{0, 0, 0}});
  state::object.modelNormals[0] = {-256, 100, 0};  // unrotated: eu from index 0, ev from index 178
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::object.screenVertices[0].eu, 0);
  EXPECT_EQ(state::object.screenVertices[0].ev, 178);
}

// The turn's cos and sin come from a table for the angles 0..511; it must hold what the
// library's cos and sin give for each, and the other angles must still come out.
TEST_F(TransformTest, SineAndCosineOfEveryAngleAreTheLibrarysTruncated) {
  for (int angle = -600; angle <= 1100; ++angle) {
    const double r = angle / 512.0 * std::numbers::pi * 2;
    const SineCosine expected{int32_t(std::cos(r) * 256), int32_t(std::sin(r) * 256)};
    const SineCosine actual = sineCosine(int16_t(angle));
    ASSERT_EQ(actual.cos, expected.cos) << "angle " << angle;
    ASSERT_EQ(actual.sin, expected.sin) << "angle " << angle;
  }
  EXPECT_EQ(sineCosine(0).cos, 256);
  EXPECT_EQ(sineCosine(128).cos, 0);
  EXPECT_EQ(sineCosine(128).sin, 256);
  EXPECT_EQ(sineCosine(256).cos, -256);
  EXPECT_EQ(sineCosine(384).sin, -256);
  EXPECT_EQ(sineCosine(64).cos, 181);
}

struct IndexCase {
  int16_t component, index;
};

// (n + 256) >> 1 covers -256..255; 256, 257 and -257 fall outside the table and are clamped.
const IndexCase kIndices[] = {
    {-256, 0}, {-255, 0}, {-254, 1}, {-1, 127}, {0, 128}, {1, 128}, {181, 218},
    {254, 255}, {255, 255}, {256, 255}, {257, 255}, {-257, 0}, {-258, 0},
};

TEST_F(TransformTest, SphereIndexStaysInsideTheTable) {
  for (const IndexCase& c : kIndices) EXPECT_EQ(sphereIndex(c.component), c.index) << c.component;
}

TEST_F(TransformTest, NormalRotatingOntoTheAxisUsesTheLastEntry) {
  // (256, 0, 0) unrotated gives nx2 = 256; (0, -257, 0) gives ny1 = -257.
  state::tables.SphereTable[0] = 3;
  state::tables.SphereTable[255] = 244;
  setModel({{0, 0, 0}, {0, 0, 0}});
  state::object.modelNormals[0] = {256, 0, 0};
  state::object.modelNormals[1] = {0, -257, 0};
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::object.screenVertices[0].eu, 244);
  EXPECT_EQ(state::object.screenVertices[1].ev, 3);
}

TEST_F(TransformTest, TextureCoordinatesAndLaterEntriesAreLeftAlone) {
  state::object.screenVertices[0].tu = 11;
  state::object.screenVertices[0].tv = 22;
  state::object.screenVertices[1] = {1, 2, 3, 4, 5, 6, 7};
  setModel({{400, 400, 0}});
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  EXPECT_EQ(state::object.screenVertices[0].tu, 11);
  EXPECT_EQ(state::object.screenVertices[0].tv, 22);
  EXPECT_EQ(state::object.screenVertices[0].x, 162);
  EXPECT_EQ(state::object.screenVertices[1].x, 1);
  EXPECT_EQ(state::object.screenVertices[1].ev, 7);
}

// The vector kernels divide by multiplying with a reciprocal; the quotients it can get
// wrong are the whole ones and those just beside them. Unrotated, X and Y are the model's
// x and y: every multiple of every divisor 72..2127 in 16 bits, and one either side of it.
TEST_F(TransformTest, EverySimdPathTruncatesQuotientsNextToWholeNumbersExactly) {
  std::vector<ModelVertex> vertices;
  std::vector<int16_t> numerators;
  for (int d = 72; d <= 2127; ++d) {
    const int16_t distance = int16_t(std::clamp(d, 200, 2000));
    const int16_t z = int16_t((d - distance) * 256);  // z >> 8 is d - distance
    numerators.clear();
    for (int multiple = -32768 / d * d; multiple <= 32767; multiple += d)
      for (int x = multiple - 1; x <= multiple + 1; ++x)
        if (x >= -32768 && x <= 32767) numerators.push_back(int16_t(x));
    numerators.push_back(-32768);
    if (numerators.size() % 2) numerators.push_back(32767);
    vertices.clear();
    for (size_t k = 0; k < numerators.size(); k += 2) vertices.push_back({numerators[k], numerators[k + 1], z});
    const std::vector<ModelNormal> normals(vertices.size(), ModelNormal{0, 0, -256});
    const int16_t sphere[256] = {};
    const TransformInputs in{vertices.data(), normals.data(), int(vertices.size()), 256, 0, 256, 0, distance, sphere};
    std::vector<ScreenVertex> out(vertices.size());
    for (SimdPath path : runnableSimdPaths()) {
      ScreenRect rect = emptyRect;
      geometryKernels(path).transformVertices(in, out.data(), rect);
      for (size_t k = 0; k < vertices.size(); ++k) {
        ASSERT_EQ(out[k].x, vertices[k].x / d + 160) << simdPathName(path) << ": " << vertices[k].x << " / " << d;
        ASSERT_EQ(out[k].y, vertices[k].y / d + 100) << simdPathName(path) << ": " << vertices[k].y << " / " << d;
      }
    }
  }
}

// Every SIMD path against the integer loop, on random views at every distance the
// controls allow and on random vertices and normals over the whole 16-bit range
// (the extremes included), every field of every vertex and the rectangle.
TEST_F(TransformTest, EverySimdPathMatchesTheIntegerLoop) {
  std::mt19937 random(77);
  auto any16 = [&] { return int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random)); };
  auto normal = [&] { return int16_t(std::uniform_int_distribution<int>(-300, 300)(random)); };
  constexpr int kCount = kVertexLimit - 1;
  ModelVertex vertices[kCount];
  ModelNormal normals[kCount];
  int16_t sphere[256];
  for (int16_t& entry : sphere) entry = int16_t(std::uniform_int_distribution<int>(0, 244)(random));
  for (int view = 0; view < 300; ++view) {
    for (int k = 0; k < kCount; ++k) {
      vertices[k] = {any16(), any16(), any16()};
      if (k < 8) vertices[k] = {int16_t(k & 1 ? 32767 : -32768), int16_t(k & 2 ? 32767 : -32768), int16_t(k & 4 ? 32767 : -32768)};
      normals[k] = {normal(), normal(), normal()};
    }
    const auto trig = [&] { return std::uniform_int_distribution<int>(-256, 256)(random); };
    const int16_t distance = view < 2 ? int16_t(view ? 2000 : 200) : int16_t(std::uniform_int_distribution<int>(200, 2000)(random));
    const TransformInputs in{vertices, normals, kCount, trig(), trig(), trig(), trig(), distance, sphere};
    // tu and tv, and the vertices past the count, must come through untouched.
    static ScreenVertex expected[kCount + 1], actual[kCount + 1];
    for (ScreenVertex& v : expected) v = {any16(), any16(), any16(), any16(), any16(), any16(), any16()};
    ScreenRect expectedRect = emptyRect;
    const ScreenVertex before[2] = {expected[0], expected[kCount]};
    transformVerticesInIntegers(in, expected, expectedRect);
    ASSERT_EQ(expected[0].tu, before[0].tu);
    ASSERT_EQ(expected[0].tv, before[0].tv);
    for (SimdPath path : runnableSimdPaths()) {
      SCOPED_TRACE(simdPathName(path));
      ScreenRect rect = emptyRect;
      for (int k = 0; k <= kCount; ++k) actual[k] = k < kCount ? ScreenVertex{0, 0, 0, expected[k].tu, expected[k].tv, 0, 0} : before[1];
      geometryKernels(path).transformVertices(in, actual, rect);
      ASSERT_EQ(std::memcmp(&actual[kCount], &before[1], sizeof actual[kCount]), 0) << "view " << view;
      ASSERT_EQ(std::memcmp(&rect, &expectedRect, sizeof rect), 0) << "view " << view;
      for (int k = 0; k < kCount; ++k)
        ASSERT_EQ(std::memcmp(&actual[k], &expected[k], sizeof actual[k]), 0) << "view " << view << ", vertex " << k;
    }
  }
}

}  // namespace
