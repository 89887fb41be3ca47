// Which pixels a triangle covers, drawn with fillEnvTriangle on a constant
// envMap (every drawn pixel 1), and the walk's fixed-point rules.
#include <algorithm>
#include <cmath>
#include <random>

#include "raster/raster_state.h"
#include "raster/triangle_walk.h"
#include "raster_fixture.h"

namespace {

struct CoverageCase {
  const char* what;
  ScreenVertex a, b, c;
  std::vector<Span> spans;
};

// Spans of rows first..last, columns from(k)..to(k) for k = row - first.
template <class From, class To>
std::vector<Span> rows(int first, int last, From from, To to) {
  std::vector<Span> spans;
  for (int row = first; row <= last; ++row) spans.push_back({row, from(row - first), to(row - first)});
  return spans;
}

const CoverageCase kCoverageCases[] = {
    {"three vertices on one row", vertex(0, 5), vertex(10, 5), vertex(20, 5), {}},
    {"H = 1 draws only the top row", vertex(0, 0), vertex(10, 1), vertex(20, 0), {{0, 0, 20}}},
    {"flat top: from the left top vertex up to, not including, the right one", vertex(10, 10), vertex(30, 10),
     vertex(20, 20), rows(10, 19, [](int k) { return 10 + k; }, [](int k) { return 30 - k; })},
    {"flat bottom: rows top.y to bot.y - 1, the apex row empty", vertex(20, 10), vertex(10, 20), vertex(30, 20),
     rows(11, 19, [](int k) { return 19 - k; }, [](int k) { return 21 + k; })},
    {"midWidth 0 on an exactly straight line whose rows would hold pixels", vertex(85, 100), vertex(101, 72),
     vertex(117, 44), {}},
    {"midWidth 0 with the middle vertex 1/64 pixel off the long edge", vertex(132, 13), vertex(106, 54),
     vertex(80, 93), {}},
    {"the long edge on the right: spans start on the two-edge chain", vertex(0, 0), vertex(-8, 4), vertex(8, 8),
     {{1, -2, 1}, {2, -4, 2}, {3, -6, 3}, {4, -8, 4}, {5, -4, 5}, {6, 0, 6}, {7, 4, 7}}},
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.what; }

class Coverage : public RasterTest, public testing::WithParamInterface<CoverageCase> {};

// A span from a negative column begins at the end of the row above: split it as drawnSpans sees it.
std::vector<Span> asSeenInTheBuffer(const std::vector<Span>& spans) {
  std::vector<Span> seen;
  for (const Span& s : spans) {
    if (s.from < 0) {
      seen.push_back({s.row - 1, kScreenWidth + s.from, kScreenWidth});
      if (s.to > 0) seen.push_back({s.row, 0, s.to});
    } else {
      seen.push_back(s);
    }
  }
  std::sort(seen.begin(), seen.end(), [](const Span& x, const Span& y) {
    return x.row != y.row ? x.row < y.row : x.from < y.from;
  });
  return seen;
}

TEST_P(Coverage, DrawsExactlyTheseSpans) {
  const CoverageCase& c = GetParam();
  fillEnvTriangle(c.a, c.b, c.c, demoFillMaps());
  EXPECT_EQ(drawnSpans(), asSeenInTheBuffer(c.spans)) << c.what;
  if (c.spans.empty()) {
    EXPECT_TRUE(drawnOffsets().empty()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(TriangleWalk, Coverage, testing::ValuesIn(kCoverageCases));

// The same coverage whatever the face order: the rules depend only on the ordered vertices.
TEST_P(Coverage, EveryFaceOrderDrawsTheSame) {
  const CoverageCase& c = GetParam();
  const ScreenVertex* v[3] = {&c.a, &c.b, &c.c};
  int order[3] = {0, 1, 2};
  do {
    clearTarget();
    fillEnvTriangle(*v[order[0]], *v[order[1]], *v[order[2]], demoFillMaps());
    EXPECT_EQ(drawnSpans(), asSeenInTheBuffer(c.spans)) << c.what << ", order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order, order + 3));
}

TEST(OrderingByRow, EqualRowsComeOutAsTheThreeStepsGiveThem) {
  const ScreenVertex first = vertex(0, 1), second = vertex(0, 1), third = vertex(0, 0);
  const raster::OrderedVertices o = raster::orderBy<&ScreenVertex::y>({&first, &second, &third});
  EXPECT_EQ(o.first, &third);
  EXPECT_EQ(o.second, &second);
  EXPECT_EQ(o.third, &first);
}

// Spans of the triangle, row by row (at most one per row on screen).
std::vector<Span> spansOf(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  std::memset(state::buffers.drawBuffer, 0, kBlockSize);
  fillEnvTriangle(a, b, c, demoFillMaps());
  std::vector<Span> spans;
  for (int row = 0; row < kScreenHeight; ++row) {
    const uint8_t* line = state::buffers.drawBuffer + row * kScreenWidth;
    const uint8_t* first = std::find(line, line + kScreenWidth, 1);
    if (first == line + kScreenWidth) continue;
    const uint8_t* end = std::find(first, line + kScreenWidth, 0);
    spans.push_back({row, int(first - line), int(end - line)});
  }
  return spans;
}

// Random pairs of triangles on the two sides of a shared edge p-q: on every row of
// the edge where both draw, one ends exactly where the other begins: no pixel drawn
// by both, no gap between them. The third vertices keep a few pixels from the
// edge's line, away from slivers whose midWidth rounds to 0 (dropped) or
// whose truncated xStep crosses another edge.
TEST_F(RasterTest, TrianglesSharingAnEdgeNeverBothDrawAPixelAndLeaveNoGap) {
  std::mt19937 random(51);
  auto between = [&](int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(random)); };
  int pairs = 0, rowsShared = 0;
  while (pairs < 1500) {
    const ScreenVertex p = vertex(between(20, 300), between(10, 190)), q = vertex(between(20, 300), between(10, 190));
    const ScreenVertex r = vertex(between(0, 319), between(0, 199)), t = vertex(between(0, 319), between(0, 199));
    const int ex = q.x - p.x, ey = q.y - p.y;
    const int sideR = ex * (r.y - p.y) - ey * (r.x - p.x), sideT = ex * (t.y - p.y) - ey * (t.x - p.x);
    const int minimum = 3 * int(std::sqrt(double(ex * ex + ey * ey)));
    if (ey == 0 || sideR * sideT >= 0 || std::abs(sideR) < minimum || std::abs(sideT) < minimum) continue;
    ++pairs;
    const std::vector<Span> one = spansOf(p, q, r), other = spansOf(q, p, t);
    for (const Span& a : one) {
      for (const Span& b : other) {
        if (a.row != b.row || a.row < std::min(p.y, q.y) || a.row >= std::max(p.y, q.y)) continue;
        ++rowsShared;
        const bool meet = a.to == b.from || b.to == a.from;
        EXPECT_TRUE(meet) << describe(p) << describe(q) << describe(r) << describe(t) << " row " << a.row << ": ["
                          << a.from << "," << a.to << ") and [" << b.from << "," << b.to << ")";
        if (!meet) return;
      }
    }
  }
  EXPECT_GT(rowsShared, 50000);
}

// Cells of a grid with uneven column widths and row heights, each cut in two along
// one of its diagonals: the halves share the diagonal, neighbouring cells their sides,
// and the whole grid's rectangle is drawn with every pixel exactly once.
TEST_F(RasterTest, AGridOfCellsCutAlongTheirDiagonalsDrawsEveryPixelOnce) {
  static uint8_t count[kBlockSize];
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    std::vector<int16_t> columns{int16_t(std::uniform_int_distribution<int>(0, 20)(random))};
    while (columns.back() < 280) columns.push_back(int16_t(columns.back() + std::uniform_int_distribution<int>(1, 45)(random)));
    std::vector<int16_t> rowsAt{int16_t(std::uniform_int_distribution<int>(0, 20)(random))};
    while (rowsAt.back() < 170) rowsAt.push_back(int16_t(rowsAt.back() + std::uniform_int_distribution<int>(1, 35)(random)));

    std::memset(count, 0, sizeof count);
    for (size_t j = 0; j + 1 < rowsAt.size(); ++j) {
      for (size_t i = 0; i + 1 < columns.size(); ++i) {
        const ScreenVertex p00 = vertex(columns[i], rowsAt[j]), p10 = vertex(columns[i + 1], rowsAt[j]);
        const ScreenVertex p01 = vertex(columns[i], rowsAt[j + 1]), p11 = vertex(columns[i + 1], rowsAt[j + 1]);
        const bool otherDiagonal = (random() & 1) != 0;
        const ScreenVertex* halves[2][3] = {{&p00, &p10, otherDiagonal ? &p01 : &p11},
                                            {otherDiagonal ? &p10 : &p00, &p11, &p01}};
        for (auto& half : halves) {
          clearTarget();
          fillEnvTriangle(*half[0], *half[1], *half[2], demoFillMaps());
          for (uint32_t k = 0; k < kBlockSize; ++k) count[k] = uint8_t(count[k] + state::buffers.drawBuffer[k]);
        }
      }
    }
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= columns.front() && x < columns.back() && y >= rowsAt.front() && y < rowsAt.back();
        if (count[y * kScreenWidth + x] != (inside ? 1 : 0) && ++wrong <= 5)
          ADD_FAILURE() << "seed " << seed << ": pixel (" << x << ", " << y << ") drawn "
                        << int(count[y * kScreenWidth + x]) << " times";
      }
    }
    EXPECT_EQ(wrong, 0) << "seed " << seed;
  }
}

// Both triangles walk the shared edge (10,0)-(20,30) with x = 640 + 21 k: the pixel
// in the edge's column goes to the triangle on the right.
TEST_F(RasterTest, TheSharedEdgesColumnGoesToTheTriangleOnTheRight) {
  const ScreenVertex top = vertex(10, 0), bottom = vertex(20, 30);
  fillEnvTriangle(top, bottom, vertex(0, 30), demoFillMaps());
  const std::vector<Span> left = drawnSpans();
  clearTarget();
  fillEnvTriangle(top, vertex(40, 0), bottom, demoFillMaps());
  const std::vector<Span> right = drawnSpans();
  ASSERT_EQ(left.size(), 29u);   // row 0 is the left triangle's apex: empty
  ASSERT_EQ(right.size(), 30u);
  for (int k = 0; k < 30; ++k) {
    const int edgeColumn = (640 + 21 * k) >> 6;
    EXPECT_EQ(right[k].from, edgeColumn) << "row " << k;
    if (k > 0) {
      EXPECT_EQ(left[k - 1].to, edgeColumn) << "row " << k;
    }
  }
}

struct OffsetCase {
  const char* what;
  ScreenVertex a, b, c;
  std::vector<std::pair<int, int>> offsetRuns;  // [first, last] offsets, inclusive
};

const OffsetCase kOffsetCases[] = {
    {"a span from column -1 starts on the last pixel of the row above", vertex(-1, 10), vertex(5, 10),
     vertex(-1, 14), {{3199, 3204}, {3519, 3522}, {3839, 3841}, {4159, 4159}}},
    {"offsets past 65535 continue at the start of the buffer", vertex(250, 204), vertex(300, 204),
     vertex(250, 206), {{0, 43}, {314, 338}, {65530, 65535}}},
    {"row -1 lies at offset 65216", vertex(0, -1), vertex(10, -1), vertex(0, 0), {{65216, 65225}}},
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.what; }

class Offsets : public RasterTest, public testing::WithParamInterface<OffsetCase> {};

TEST_P(Offsets, WrapModulo65536) {
  const OffsetCase& c = GetParam();
  std::vector<uint16_t> expected;
  for (auto [first, last] : c.offsetRuns)
    for (int o = first; o <= last; ++o) expected.push_back(uint16_t(o));
  fillEnvTriangle(c.a, c.b, c.c, demoFillMaps());
  EXPECT_EQ(drawnOffsets(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(TriangleWalk, Offsets, testing::ValuesIn(kOffsetCases));

// A coordinate rising by 1 over 3 scanlines steps by 4 x (64 / 3) = 84 per scanline,
// not 85. The left edge (0,0)-(0,3) takes eu from 0 to 1; eu rises by exactly 1/256
// per pixel, so on row 2 (eu 2 x 84 = 168 at column 0) the row of envMap turns to 1
// at column 88; with 85 it would at column 86.
TEST_F(RasterTest, PerScanlineStepsAreMultiplesOfFour) {
  for (int row = 0; row < 256; ++row) std::memset(state::buffers.envMap + row * 256, row + 1, 256);
  fillEnvTriangle(vertex(0, 0, 0, 0, 0), vertex(256, 3, 0, 0, 2), vertex(0, 3, 0, 0, 1), demoFillMaps());
  EXPECT_EQ(state::raster.edgeWalk.leftChain.euStep, 84);
  const uint8_t* row2 = state::buffers.drawBuffer + 2 * kScreenWidth;
  EXPECT_EQ(row2[0], 1);
  EXPECT_EQ(row2[86], 1);
  EXPECT_EQ(row2[87], 1);
  EXPECT_EQ(row2[88], 2);
  EXPECT_EQ(row2[169], 2);
  EXPECT_EQ(row2[170], 0);  // the span ends at column floor(10922 / 64) = 170
}

// (51,105), (181,154), (4,86) has a midWidth of 1 and still draws spans of up to
// three pixels. Its per-pixel ev step is divided by the clamped width 64: with ev
// 11, 10, 11 at top, mid, bot the step is 16384 / 64 = 256, one column per pixel
// (an unclamped width would give 64 columns per pixel).
TEST_F(RasterTest, ASliverBelowOnePixelIsDrawnWithTheStepsOfAOnePixelWidth) {
  for (int column = 0; column < 256; ++column) state::buffers.envMap[column] = uint8_t(column);
  fillEnvTriangle(vertex(51, 105, 0, 0, 0, 10), vertex(181, 154, 0, 0, 0, 11), vertex(4, 86, 0, 0, 0, 11), demoFillMaps());
  int pairs = 0;
  for (int o = 0; o + 1 < kScreenBytes; ++o) {
    if (state::buffers.drawBuffer[o] != 0 && state::buffers.drawBuffer[o + 1] != 0 && (o + 1) % kScreenWidth != 0) {
      EXPECT_EQ(uint8_t(state::buffers.drawBuffer[o + 1] - state::buffers.drawBuffer[o]), 1) << "at offset " << o;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 10);
}

// The left chain is handled before the right one, and once it has finished the right
// chain is not stepped: after a one-row triangle the right chain still has its line.
TEST_F(RasterTest, TheRightChainIsNotSteppedOnceTheLeftHasFinished) {
  fillEnvTriangle(vertex(0, 0), vertex(10, 1), vertex(20, 0), demoFillMaps());
  EXPECT_EQ(state::raster.edgeWalk.leftChain.linesToGo, 0);
  EXPECT_EQ(state::raster.edgeWalk.leftChain.edgesToGo, 0);
  EXPECT_EQ(state::raster.edgeWalk.rightChain.linesToGo, 1);
  EXPECT_EQ(state::raster.edgeWalk.rightChain.edgesToGo, 1);
}

}  // namespace
