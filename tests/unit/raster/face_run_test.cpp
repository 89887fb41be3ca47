// The frame's run of faces (set up in batches on each SIMD path, then walked) against
// the fillers called face by face: runs of overlapping random faces of several kinds,
// with random maps, must leave every byte of the 64 KB target the same. And each path's
// set-up records against those of the portable set-up.
#include <random>
#include <vector>

#include "raster/raster_kernels.h"
#include "raster_fixture.h"
#include "support/simd_paths.h"

namespace {

using Random = std::mt19937;

int between(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

struct Kind {
  const char* name;
  int xMin, xMax, yMin, yMax, size;  // size 0: the three vertices anywhere in the ranges
  int coordMin, coordMax;
  int faces;  // per run
};

const Kind kKinds[] = {
    {"mesh-sized faces on and around the screen", -10, 330, -10, 210, 6, 0, 244, 500},
    // Runs in which most faces draw nothing, so that the later ones drop them before the set-up.
    {"far-away slivers of one to three rows, most drawing nothing", -10, 330, -10, 210, 1, 0, 255, 500},
    {"large faces", -60, 380, -60, 260, 0, 0, 255, 30},
    {"tiny faces of at most four rows, crowded on top of each other", 100, 140, 80, 100, 2, 0, 244, 500},
    {"a grid of four rows and columns (flat, degenerate and one-row faces)", 100, 121, 80, 95, 0, 0, 255, 500},
    {"the whole exact range, any coordinates", -512, 511, -512, 511, 0, -32768, 32767, 20},
    {"x anywhere in 16 bits", -32768, 32767, -300, 300, 0, -32768, 32767, 20},
    // Row 204, column 255 is offset 65535: spans there go on at the start of the target.
    {"small faces across the end of the target", 245, 265, 201, 207, 3, 0, 255, 500},
    // Rows near -16400 and near 16400: heights of 32767 or more wrap in 16 bits.
    {"rows at both ends (heights that wrap)", -300, 300, -16450, 16450, 0, -32768, 32767, 200},
};

ScreenVertex randomVertex(Random& r, const Kind& k, int cx, int cy) {
  auto coord = [&] { return int16_t(between(r, k.coordMin, k.coordMax)); };
  const bool near = k.size > 0;
  int16_t x = int16_t(near ? between(r, cx - k.size, cx + k.size) : between(r, k.xMin, k.xMax));
  int16_t y = int16_t(near ? between(r, cy - k.size, cy + k.size) : between(r, k.yMin, k.yMax));
  if (k.xMax - k.xMin == 21) x = int16_t(k.xMin + 7 * between(r, 0, 3)), y = int16_t(k.yMin + 5 * between(r, 0, 3));
  if (k.yMax == 16450) y = int16_t(between(r, 0, 1) ? between(r, 16350, 16450) : between(r, -16450, -16350));
  return vertex(x, y, coord(), coord(), coord(), coord());
}

FaceRunFiller runFiller(Filler f) {
  switch (f) {
    case Filler::Env: return fillEnvFaces;
    case Filler::Textured: return fillTexturedFaces;
    case Filler::BumpEnv: return fillBumpEnvFaces;
    case Filler::BumpTextured: break;
  }
  return fillBumpTexturedFaces;
}

void fillRun(Filler f, const Face* faces, const uint16_t* order, int count) {
  runFiller(f)(FaceRun{faces, order, count}, demoFillMaps());
}

class FaceRun : public RasterTest, public testing::WithParamInterface<Filler> {};

void fillMapsAtRandom(Random& random) {
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    state::buffers.envMap[i] = uint8_t(between(random, 0, 127));
    state::buffers.textureMap[i] = uint8_t(between(random, 0, 31));
    state::buffers.bumpMap[i] = uint8_t(between(random, 0, 255));
  }
  for (auto& entry : state::tables.ShadeTable) entry = uint8_t(between(random, 0, 255));
}

TEST_P(FaceRun, DrawsWhatTheFillerDrawsFaceByFace) {
  const Filler filler = GetParam();
  Random random(99 + int(filler));
  fillMapsAtRandom(random);

  constexpr int kVertices = 300, kFaces = 500;
  static ScreenVertex vertices[kVertices];
  static Face faces[kFaces];
  static uint8_t expected[kBlockSize];
  uint16_t order[kFaces];
  for (const Kind& kind : kKinds) {
    for (int run = 0; run < 6; ++run) {
      for (int k = 0; k < kVertices; k += 3) {
        const int cx = between(random, kind.xMin, kind.xMax), cy = between(random, kind.yMin, kind.yMax);
        for (int n = 0; n < 3; ++n) vertices[k + n] = randomVertex(random, kind, cx, cy);
      }
      // Faces share vertices, in both windings; the run visits them in a shuffled order, some twice.
      for (int i = 0; i < kFaces; ++i) {
        const int k = between(random, 0, kVertices / 3 - 1) * 3;
        const int a = between(random, 0, 2), b = (a + 1 + between(random, 0, 1)) % 3, c = 3 - a - b;
        faces[i] = Face{{&vertices[k + a], &vertices[k + b], &vertices[between(random, 0, 9) ? k + c : between(random, 0, kVertices - 1)]}};
        order[i] = uint16_t(between(random, 0, kFaces - 1));
      }
      const int count = between(random, kind.faces / 2, kind.faces);
      const uint8_t background = uint8_t(run * 37 + 11);
      std::memset(state::buffers.drawBuffer, background, kBlockSize);
      for (int i = 0; i < count; ++i) fillWith(filler, *faces[order[i]].v[0], *faces[order[i]].v[1], *faces[order[i]].v[2]);
      std::memcpy(expected, state::buffers.drawBuffer, kBlockSize);
      for (SimdPath path : runnableSimdPaths()) {
        const ScopedSimdPath scoped(path);
        std::memset(state::buffers.drawBuffer, background, kBlockSize);
        fillRun(filler, faces, order, count);
        if (std::memcmp(state::buffers.drawBuffer, expected, kBlockSize) != 0) {
          uint32_t at = 0;
          while (state::buffers.drawBuffer[at] == expected[at]) ++at;
          FAIL() << fillerName(filler) << " on " << simdPathName(path) << ", " << kind.name << ", run " << run
                 << ": first difference at offset " << at << ": drew " << int(state::buffers.drawBuffer[at])
                 << ", face by face " << int(expected[at]);
        }
      }
    }
  }
}

// Two overlapping grids of cells 8 pixels wide and 7 high, two faces to a cell, the
// faces of both taken in turns: long runs of small faces only, each drawing over parts
// of the one before, so a walk that holds pixels back must still write them in order.
// Then cells 8 high with only their upper left halves (36 pixels of 8 scanlines): 16 such
// faces draw more pixels than such a walk holds at once.
TEST_P(FaceRun, LongRunsOfSmallOverlappingFacesDrawInTheirOrder) {
  const Filler filler = GetParam();
  for (const int cellHeight : {7, 8}) {
    Random random(7 + int(filler) + cellHeight);
    fillMapsAtRandom(random);
    constexpr int kColumns = 16, kRows = 12, kPoints = (kColumns + 1) * (kRows + 1);
    static ScreenVertex vertices[2][kPoints];
    std::vector<Face> faces;
    auto coord = [&] { return int16_t(between(random, 0, 255)); };
    for (int grid = 0; grid < 2; ++grid)
      for (int row = 0; row <= kRows; ++row)
        for (int column = 0; column <= kColumns; ++column)
          vertices[grid][row * (kColumns + 1) + column] = vertex(
              int16_t(100 + 8 * column + 3 * grid), int16_t(40 + cellHeight * row + 2 * grid), coord(), coord(), coord(), coord());
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
      const int at = cell / kColumns * (kColumns + 1) + cell % kColumns, below = at + kColumns + 1;
      for (ScreenVertex* v : {vertices[0], vertices[1]}) {
        faces.push_back(Face{{&v[at], &v[at + 1], &v[below]}});
        if (cellHeight == 7) faces.push_back(Face{{&v[at + 1], &v[below + 1], &v[below]}});
      }
    }
    std::vector<uint16_t> order(faces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint16_t(i);
    const int count = int(order.size());

    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    for (uint16_t i : order) fillWith(filler, *faces[i].v[0], *faces[i].v[1], *faces[i].v[2]);
    static uint8_t expected[kBlockSize];
    std::memcpy(expected, state::buffers.drawBuffer, kBlockSize);
    // Most of the grids' area is drawn (a good part with the halves alone), else the case shows nothing.
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < kBlockSize; ++i) drawn += expected[i] != 0;
    ASSERT_GT(drawn, uint32_t(kColumns * 8 * kRows * cellHeight / (cellHeight == 7 ? 2 : 3)))
        << "cells " << cellHeight << " high";
    for (SimdPath path : runnableSimdPaths()) {
      const ScopedSimdPath scoped(path);
      std::memset(state::buffers.drawBuffer, 0, kBlockSize);
      fillRun(filler, faces.data(), order.data(), count);
      EXPECT_EQ(0, std::memcmp(state::buffers.drawBuffer, expected, kBlockSize))
          << fillerName(filler) << " on " << simdPathName(path) << ", cells " << cellHeight << " high";
    }
  }
}

// Faces of two rows whose middle vertex is about halfway along: for some the bump
// fillers' interpolated height at the middle column is zero, so their own set-up drops
// them though the rows draw a pixel. Every path must leave those out, the rest drawn.
TEST_P(FaceRun, ThinTwoRowFacesDrawAsTheFillerDraws) {
  const Filler filler = GetParam();
  Random random(31 + int(filler));
  fillMapsAtRandom(random);
  std::vector<ScreenVertex> vertices;
  vertices.reserve(3 * 2000);
  for (int width = 40; width <= 120; width += 4) {
    for (int middle = width / 2 - 2; middle <= width / 2 + 2; ++middle) {
      for (int mirrored = 0; mirrored < 2; ++mirrored) {
        const int x = between(random, 0, 319 - width), y = between(random, 0, 197);
        auto at = [&](int dx, int dy) {
          return vertex(int16_t(mirrored ? x + width - dx : x + dx), int16_t(y + dy), int16_t(between(random, 0, 255)),
                        int16_t(between(random, 0, 255)), int16_t(between(random, 0, 255)), int16_t(between(random, 0, 255)));
        };
        vertices.push_back(at(0, 0));
        vertices.push_back(at(middle, 1));
        vertices.push_back(at(width, 2));
      }
    }
  }
  std::vector<Face> faces;
  for (size_t k = 0; k < vertices.size(); k += 3) {
    faces.push_back(Face{{&vertices[k], &vertices[k + 1], &vertices[k + 2]}});
    faces.push_back(Face{{&vertices[k + 2], &vertices[k + 1], &vertices[k]}});
  }
  std::vector<uint16_t> order(faces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint16_t(i);
  std::memset(state::buffers.drawBuffer, 0, kBlockSize);
  for (const Face& f : faces) fillWith(filler, *f.v[0], *f.v[1], *f.v[2]);
  static uint8_t expected[kBlockSize];
  std::memcpy(expected, state::buffers.drawBuffer, kBlockSize);
  for (SimdPath path : runnableSimdPaths()) {
    const ScopedSimdPath scoped(path);
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    fillRun(filler, faces.data(), order.data(), int(order.size()));
    EXPECT_EQ(0, std::memcmp(state::buffers.drawBuffer, expected, kBlockSize))
        << fillerName(filler) << " on " << simdPathName(path);
  }
}

// A batch's faces of one or two rows (or up to four) may be laid out together, ahead of
// the others; a face of another kind among them (taller, wider than 8 pixels, reaching
// past the end of the target) must still be drawn after the ones before it and before
// the ones after it. All the faces of a run lie on the same few pixels, so a change of
// order shows.
TEST_P(FaceRun, OtherFacesAmongFacesOfAFewRowsDrawInTheirOrder) {
  const Filler filler = GetParam();
  Random random(61 + int(filler));
  fillMapsAtRandom(random);
  struct Other {
    const char* name;
    int x, y;          // where the run lies: from row y, column x
    int dx[3], dy[3];  // the other face's corners from there
  };
  const Other kOthers[] = {
      {"three rows", 100, 60, {0, 7, 3}, {0, 0, 3}},
      {"five rows", 100, 60, {0, 7, 3}, {0, 0, 5}},
      {"one row of 9 pixels", 100, 60, {0, 9, 4}, {0, 0, 1}},
      {"one row of exactly 8 pixels", 100, 60, {0, 8, 4}, {0, 0, 1}},
      {"two rows, the last pixel at the end of the target", 248, 204, {0, 8, 8}, {0, 0, 2}},
      {"two rows across the end of the target", 250, 204, {0, 9, 9}, {0, 0, 2}},
  };
  constexpr int kFaces = 256;
  std::vector<ScreenVertex> vertices(3 * kFaces);
  std::vector<Face> faces(kFaces);
  std::vector<uint16_t> order(kFaces);
  static uint8_t expected[kBlockSize];
  auto coord = [&] { return int16_t(between(random, 0, 255)); };
  struct Rows {
    int least, most;  // of the faces around the other one
  };
  for (const Rows rows : {Rows{1, 2}, Rows{3, 4}, Rows{1, 4}}) {
    for (const Other& other : kOthers) {
      for (int i = 0; i < kFaces; ++i) {
        ScreenVertex* v = &vertices[3 * i];
        if (i % 8 == 5) {  // one face in eight: most of every 16 are faces of a few rows
          for (int k = 0; k < 3; ++k)
            v[k] = vertex(int16_t(other.x + other.dx[k]), int16_t(other.y + other.dy[k]), coord(), coord(), coord(),
                          coord());
        } else {
          // A few rows of 1 to 8 pixels, from the other face's first row.
          const int x = other.x + between(random, 0, 2), width = between(random, 1, 8);
          const int height = between(random, rows.least, rows.most);
          v[0] = vertex(int16_t(x), int16_t(other.y), coord(), coord(), coord(), coord());
          v[1] = vertex(int16_t(x + width), int16_t(other.y), coord(), coord(), coord(), coord());
          v[2] = vertex(int16_t(x + width / 2), int16_t(other.y + height), coord(), coord(), coord(), coord());
        }
        faces[i] = Face{{&v[0], &v[1], &v[2]}};
        order[i] = uint16_t(i);
      }
      std::memset(state::buffers.drawBuffer, 0, kBlockSize);
      for (int i = kFaces - 1; i >= 0; --i) fillWith(filler, *faces[i].v[0], *faces[i].v[1], *faces[i].v[2]);
      std::memcpy(expected, state::buffers.drawBuffer, kBlockSize);
      std::memset(state::buffers.drawBuffer, 0, kBlockSize);
      for (const Face& f : faces) fillWith(filler, *f.v[0], *f.v[1], *f.v[2]);
      // The order shows: the run drawn backwards differs.
      ASSERT_NE(0, std::memcmp(state::buffers.drawBuffer, expected, kBlockSize))
          << other.name << ", rows " << rows.least;
      std::memcpy(expected, state::buffers.drawBuffer, kBlockSize);
      for (SimdPath path : runnableSimdPaths()) {
        const ScopedSimdPath scoped(path);
        std::memset(state::buffers.drawBuffer, 0, kBlockSize);
        fillRun(filler, faces.data(), order.data(), kFaces);
        EXPECT_EQ(0, std::memcmp(state::buffers.drawBuffer, expected, kBlockSize))
            << fillerName(filler) << " on " << simdPathName(path) << ", " << other.name << ", faces of " << rows.least
            << " to " << rows.most << " rows";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllFillers, FaceRun, testing::ValuesIn(kAllFillers),
                         [](const testing::TestParamInfo<Filler>& test) { return std::string(fillerName(test.param)); });

// One span of a record's walk: its first pixel's offset, its length and the accumulators there.
struct LoggedSpan {
  uint32_t offset;
  int count;
  uint16_t tu, tv, eu, ev;
  bool operator==(const LoggedSpan&) const = default;
};

struct SpanLog {
  std::vector<LoggedSpan>* spans;
  const uint8_t* base;
  void operator()(uint8_t* out, int count, raster::Accumulators& a) const {
    spans->push_back({uint32_t(out - base), count, a.tu, a.tv, a.eu, a.ev});
  }
};

template <unsigned Coords>
std::vector<LoggedSpan> spansOf(const raster::FaceRecords& r, int j) {
  std::vector<LoggedSpan> spans;
  raster::walkFace<Coords>(r, j, state::buffers.drawBuffer, SpanLog{&spans, state::buffers.drawBuffer});
  return spans;
}

// A batch of 1..kFaceBatch random faces of kind k, in reverse order; its size.
int randomBatch(Random& random, const Kind& k, ScreenVertex* vertices, Face* faces, uint16_t* order) {
  const int count = between(random, 1, raster::kFaceBatch);
  for (int i = 0; i < count; ++i) {
    const int cx = between(random, k.xMin, k.xMax), cy = between(random, k.yMin, k.yMax);
    for (int n = 0; n < 3; ++n) vertices[3 * i + n] = randomVertex(random, k, cx, cy);
    faces[i] = Face{{&vertices[3 * i], &vertices[3 * i + 1], &vertices[3 * i + 2]}};
    order[i] = uint16_t(count - 1 - i);
  }
  return count;
}

// Every path's records walk as the portable set-up's do: the same spans with the same
// coordinates and steps. A vector set-up may skip a face the portable one walks only
// when that walk draws no pixel.
TEST_P(FaceRun, EveryPathSetsUpTheRecordsOfThePortableSetUp) {
  using namespace raster;
  const FillerKind kind = kFillerKinds[int(GetParam())];
  const FaceSetup setup = setUpOf(kind);
  constexpr unsigned kCoords = kAllCoords;  // the walk reads only the filler's coordinates;
  const int firstCoord = setup == FaceSetup::Env ? 2 : 0;  // eu and ev are 2 and 3
  Random random(500 + int(kind));
  static ScreenVertex vertices[3 * kFaceBatch];
  Face faces[kFaceBatch];
  uint16_t order[kFaceBatch];
  static FaceRecords expected, actual;
  int compared = 0, skipped = 0;
  for (const Kind& k : kKinds) {
    for (int batch = 0; batch < 20; ++batch) {
      const int count = randomBatch(random, k, vertices, faces, order);
      setUpFacesPortable(faces, order, count, setup, expected);
      for (SimdPath path : runnableSimdPaths()) {
        const FaceSetupKernel setUp = rasterKernels(path).setUpFaces;
        if (setUp == nullptr) continue;
        setUp(faces, order, count, setup, actual);
        for (int j = 0; j < count; ++j) {
          const std::string where = std::string(simdPathName(path)) + ", " + k.name + ", face " +
                                    describe(*faces[order[j]].v[0]) + describe(*faces[order[j]].v[1]) +
                                    describe(*faces[order[j]].v[2]);
          const int want = expected.action[j], got = actual.action[j];
          const bool bumpDrops = setup == FaceSetup::Bump && expected.bumpDrops[j];
          if (want == kWalkFace && got == kSkipFace) {
            ASSERT_TRUE(bumpDrops || spansOf<kCoords>(expected, j).empty()) << "skipped a face that draws: " << where;
            ++skipped;
            continue;
          }
          ASSERT_EQ(got, want) << where;
          if (want != kWalkFace) continue;
          if (setup == FaceSetup::Bump) {
            ASSERT_EQ(actual.bumpDrops[j], expected.bumpDrops[j]) << where;
          }
          if (bumpDrops) continue;
          ASSERT_EQ(spansOf<kCoords>(actual, j), spansOf<kCoords>(expected, j)) << where;
          for (int c = firstCoord; c < 4; ++c) {
            ASSERT_EQ(int16_t(actual.pixelStep[c][j]), int16_t(expected.pixelStep[c][j])) << "coordinate " << c << ", " << where;
            ASSERT_EQ(actual.firstStart[c][j] & 0xFFFF, expected.firstStart[c][j] & 0xFFFF) << where;
          }
          if (setup == FaceSetup::Bump) {
            for (int c = 0; c < 2; ++c) ASSERT_EQ(int16_t(actual.downStep[c][j]), int16_t(expected.downStep[c][j])) << where;
          }
          ++compared;
        }
      }
    }
  }
  if (runnableSimdPaths().size() > 1) {
    EXPECT_GT(compared, 1000) << "skipped " << skipped;
  }
}

// Every field a path's set-up fills holds the portable set-up's value, those the walk
// reads and those it does not alike; the action alone may say skip for a face whose walk
// draws nothing (the test above holds those to that).
TEST_P(FaceRun, EveryPathFillsEveryFieldAsThePortableSetUp) {
  using namespace raster;
  const FaceSetup setup = setUpOf(kFillerKinds[int(GetParam())]);
  const int firstCoord = setup == FaceSetup::Env ? 2 : 0;
  using Field = int32_t (FaceRecords::*)[kFaceBatch];
  using CoordField = int32_t (FaceRecords::*)[4][kFaceBatch];
  struct Named {
    const char* name;
    Field field;
  };
  struct NamedCoord {
    const char* name;
    CoordField field;
  };
  const Named fields[] = {{"leftIsLong", &FaceRecords::leftIsLong}, {"row", &FaceRecords::row},
                          {"linesA", &FaceRecords::linesA},         {"linesB", &FaceRecords::linesB},
                          {"longX", &FaceRecords::longX},           {"longStep", &FaceRecords::longStep},
                          {"aX", &FaceRecords::aX},                 {"aStep", &FaceRecords::aStep},
                          {"bX", &FaceRecords::bX},                 {"bStep", &FaceRecords::bStep}};
  const NamedCoord coordFields[] = {{"firstStart", &FaceRecords::firstStart}, {"firstStep", &FaceRecords::firstStep},
                                    {"secondStart", &FaceRecords::secondStart}, {"secondStep", &FaceRecords::secondStep},
                                    {"pixelStep", &FaceRecords::pixelStep}};
  Random random(900 + int(GetParam()));
  static ScreenVertex vertices[3 * kFaceBatch];
  Face faces[kFaceBatch];
  uint16_t order[kFaceBatch];
  static FaceRecords expected, actual;
  for (const Kind& k : kKinds) {
    for (int batch = 0; batch < 20; ++batch) {
      const int count = randomBatch(random, k, vertices, faces, order);
      setUpFacesPortable(faces, order, count, setup, expected);
      for (SimdPath path : runnableSimdPaths()) {
        const FaceSetupKernel setUp = rasterKernels(path).setUpFaces;
        if (setUp == nullptr) continue;
        setUp(faces, order, count, setup, actual);
        for (int j = 0; j < count; ++j) {
          const std::string where = std::string(simdPathName(path)) + ", " + k.name + ", face " +
                                    describe(*faces[order[j]].v[0]) + describe(*faces[order[j]].v[1]) +
                                    describe(*faces[order[j]].v[2]);
          if (!(expected.action[j] == kWalkFace && actual.action[j] == kSkipFace)) {
            ASSERT_EQ(actual.action[j], expected.action[j]) << where;
          }
          for (const Named& f : fields) ASSERT_EQ((actual.*f.field)[j], (expected.*f.field)[j]) << f.name << ", " << where;
          for (const NamedCoord& f : coordFields)
            for (int c = firstCoord; c < 4; ++c)
              ASSERT_EQ((actual.*f.field)[c][j], (expected.*f.field)[c][j]) << f.name << " " << c << ", " << where;
          if (setup != FaceSetup::Bump) continue;
          ASSERT_EQ(actual.bumpDrops[j], expected.bumpDrops[j]) << where;
          for (int c = 0; c < 2; ++c) ASSERT_EQ(actual.downStep[c][j], expected.downStep[c][j]) << "downStep, " << where;
        }
      }
    }
  }
}

}  // namespace
