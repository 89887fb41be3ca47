// What fillEnvTriangle and fillTexturedTriangle read from their maps.
#include "raster_fixture.h"

namespace {

// envMap as a function of (row, column).
template <class F>
void paintEnvMap(F byteAt) {
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) state::buffers.envMap[r * 256 + c] = uint8_t(byteAt(r, c));
}

TEST_F(RasterTest, AFaceWithOneEnvMapPositionIsDrawnInOneColour) {
  const ScreenVertex a = vertex(20, 20, 0, 0, 10, 200), b = vertex(120, 40, 0, 0, 10, 200),
                     c = vertex(60, 150, 0, 0, 10, 200);
  fillEnvTriangle(a, b, c, demoFillMaps());
  const std::vector<uint16_t> covered = drawnOffsets();
  ASSERT_GT(covered.size(), 1000u);

  paintEnvMap([](int r, int col) { return (r * 7 + col * 3) | 1; });
  clearTarget();
  fillEnvTriangle(a, b, c, demoFillMaps());
  ASSERT_EQ(drawnOffsets(), covered);
  for (uint16_t o : covered) ASSERT_EQ(state::buffers.drawBuffer[o], state::buffers.envMap[2760]) << "offset " << o;
}

// ev rising from 0 to 200 left to right, eu 37 throughout: every pixel lies on row 37
// of envMap, and along each scanline its column never goes back.
TEST_F(RasterTest, EvRisingWithEuFixedShowsAStretchOfOneRow) {
  const ScreenVertex a = vertex(10, 10, 0, 0, 37, 0), b = vertex(210, 10, 0, 0, 37, 200),
                     c = vertex(10, 110, 0, 0, 37, 0);
  paintEnvMap([](int r, int) { return r; });
  fillEnvTriangle(a, b, c, demoFillMaps());
  for (const Span& s : drawnSpans())
    for (int col = s.from; col < s.to; ++col) ASSERT_EQ(state::buffers.drawBuffer[s.row * kScreenWidth + col], 37);

  paintEnvMap([](int, int col) { return col; });
  clearTarget();
  fillEnvTriangle(a, b, c, demoFillMaps());
  int last = -1;
  for (const Span& s : drawnSpans()) {
    ASSERT_EQ(s.row >= 10 && s.row < 110, true);
    for (int col = s.from + 1; col < s.to; ++col)
      ASSERT_GE(state::buffers.drawBuffer[s.row * kScreenWidth + col], state::buffers.drawBuffer[s.row * kScreenWidth + col - 1]);
    last = std::max(last, int(state::buffers.drawBuffer[s.row * kScreenWidth + s.to - 1]));
  }
  EXPECT_GE(last, 190);
}

struct ProbeCase {
  const char* what;
  ScreenVertex a, b, c;
  int (*envByte)(int row, int column);
  std::vector<std::pair<uint16_t, int>> probes;  // drawBuffer offset, expected byte
};

int rowPattern(int row, int) { return row ^ 0xA5; }
int columnPattern(int, int column) { return column; }

const ProbeCase kProbeCases[] = {
    // Left edge eu 255 -> 256 over 4 rows steps 0x40 per scanline, 0x80 per pixel: row 3
    // starts at 0xFFC0 (row 255) and its second pixel is at 0x0040, row 0.
    {"an accumulator of 0xFFC0 plus a step of 0x0080 gives 0x0040, row 0", vertex(0, 0, 0, 0, 255),
     vertex(8, 0, 0, 0, 259), vertex(0, 4, 0, 0, 256), rowPattern,
     {{3 * 320, 255 ^ 0xA5}, {3 * 320 + 1, 0 ^ 0xA5}}},
    // The left edge x is 0.5 on row 1 and 1.5 on row 3; its ev is 1 and 3 there, and the
    // span's first pixel shows exactly those columns; ev rises 2 columns per pixel.
    {"the first pixel of a span shows the left chain's coordinates", vertex(0, 0, 0, 0, 0, 0),
     vertex(8, 0, 0, 0, 0, 16), vertex(2, 4, 0, 0, 0, 4), columnPattern,
     {{320, 1}, {321, 3}, {322, 5}, {3 * 320 + 1, 3}, {3 * 320 + 2, 5}}},
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.what; }

class Probes : public RasterTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(Probes, ReadTheExpectedMapBytes) {
  const ProbeCase& c = GetParam();
  paintEnvMap(c.envByte);
  fillEnvTriangle(c.a, c.b, c.c, demoFillMaps());
  for (auto [offset, expected] : c.probes) EXPECT_EQ(state::buffers.drawBuffer[offset], expected) << c.what << ", offset " << offset;
}

INSTANTIATE_TEST_SUITE_P(SpanFillers, Probes, testing::ValuesIn(kProbeCases));

struct ShadeCase {
  uint8_t texel, level;
  uint16_t entry;
};

// The first four are the stated cases; a texel above 31 or a level above 127 is
// outside the demo's data, and this implementation keeps their low 5 and 7 bits.
const ShadeCase kShadeCases[] = {
    {31, 127, 4095}, {0, 0, 0}, {1, 0, 128}, {0, 1, 1}, {32, 0, 0}, {255, 255, 4095}, {40, 200, 8 * 128 + 72},
};

void PrintTo(const ShadeCase& c, std::ostream* os) {
  *os << "texel " << int(c.texel) << " level " << int(c.level) << " entry " << c.entry;
}

class ShadeEntries : public RasterTest, public testing::WithParamInterface<ShadeCase> {};

TEST_P(ShadeEntries, TexturedFillerReadsShadeTableAtTexelTimes128PlusLevel) {
  const ShadeCase& c = GetParam();
  std::memset(state::buffers.textureMap, c.texel, kBlockSize);
  std::memset(state::buffers.envMap, c.level, kBlockSize);
  std::memset(state::tables.ShadeTable, 0, sizeof state::tables.ShadeTable);
  state::tables.ShadeTable[c.entry] = 0xCC;
  fillTexturedTriangle(vertex(5, 5, 10, 20, 30, 40), vertex(60, 25, 90, 10, 70, 120), vertex(30, 70, 200, 150, 5, 9), demoFillMaps());
  const std::vector<uint16_t> drawn = drawnOffsets();
  ASSERT_GT(drawn.size(), 500u);
  for (uint16_t o : drawn) ASSERT_EQ(state::buffers.drawBuffer[o], 0xCC);
}

INSTANTIATE_TEST_SUITE_P(SpanFillers, ShadeEntries, testing::ValuesIn(kShadeCases));

// The texel follows tu, tv and the light level eu, ev, each on its own map.
TEST_F(RasterTest, TexelAndLevelAreLookedUpIndependently) {
  for (int r = 0; r < 256; ++r) {
    std::memset(state::buffers.textureMap + r * 256, r & 31, 256);  // texel = tu's row
    for (int c = 0; c < 256; ++c) state::buffers.envMap[r * 256 + c] = uint8_t(c & 127);  // level = ev's column
  }
  for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = uint8_t(i >> 7 | (i & 127) << 5 | 1);
  // tu 3 and ev 77 at every vertex, tv and eu varying: each pixel shows texel 3 at level 77.
  fillTexturedTriangle(vertex(5, 5, 3, 0, 0, 77), vertex(60, 25, 3, 200, 90, 77), vertex(30, 70, 3, 50, 240, 77), demoFillMaps());
  const std::vector<uint16_t> drawn = drawnOffsets();
  ASSERT_GT(drawn.size(), 500u);
  for (uint16_t o : drawn) ASSERT_EQ(state::buffers.drawBuffer[o], state::tables.ShadeTable[3 * 128 + 77]);
}

}  // namespace
