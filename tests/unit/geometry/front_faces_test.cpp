// The per-face loops of every SIMD path against the portable ones, on seeded random
// meshes whose coordinates reach the ends of the 16-bit range: the same front faces and
// bins in the same order, the same bin rows, the same dots in the same order.
#include "geometry/front_faces.h"
#include "geometry/geometry_kernels.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "geometry/dots.h"
#include "geometry_fixture.h"
#include "raster/fillers.h"
#include "shading/shade_table.h"
#include "support/simd_paths.h"

namespace {

using Random = std::mt19937;

int between(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

struct Mesh {
  const char* name;
  uint16_t vertexCount;
  int16_t (*coordinate)(Random&);  // x and y
  int16_t (*depth)(Random&);
};

const int16_t kEnds[] = {-32768, -32767, -16384, -1, 0, 1, 16383, 32766, 32767};

const Mesh kMeshes[] = {
    {"any 16-bit coordinates", kVertexLimit - 1, [](Random& r) { return int16_t(between(r, -32768, 32767)); },
     [](Random& r) { return int16_t(between(r, -32768, 32767)); }},
    {"only the ends of the range (products near 2^32, zero areas)", 60,
     [](Random& r) { return kEnds[between(r, 0, 8)]; }, [](Random& r) { return kEnds[between(r, 0, 8)]; }},
    {"a 4 x 4 grid (lines, points, ties)", 40, [](Random& r) { return int16_t(between(r, 0, 3)); },
     [](Random& r) { return int16_t(between(r, -4096, 4095)); }},
    {"screen-sized, depths in the bins' range", 200, [](Random& r) { return int16_t(between(r, -40, 360)); },
     [](Random& r) { return int16_t(between(r, -26624, 28671)); }},
    {"one depth: every face in bin 40 and on into the next", 30, [](Random& r) { return int16_t(between(r, 0, 300)); },
     [](Random&) { return int16_t(0); }},
};

// Face counts that leave every remainder of a vector of eight.
const uint16_t kFaceCounts[] = {kFaceLimit - 1, 1000, 16, 15, 9, 8, 7, 1, 0};

class FrontFacesTest : public GeometryTest {
 protected:
  static void build(const Mesh& mesh, uint16_t faceCount, unsigned seed) {
    Random random(seed);
    for (uint16_t k = 0; k < mesh.vertexCount; ++k) {
      setScreenVertex(k, mesh.coordinate(random), mesh.coordinate(random), mesh.depth(random),
                      int16_t(between(random, -32768, 32767)), int16_t(between(random, -32768, 32767)));
      state::object.screenVertices[k].tu = int16_t(between(random, -32768, 32767));
      state::object.screenVertices[k].tv = int16_t(between(random, -32768, 32767));
    }
    for (uint16_t i = 0; i < faceCount; ++i)
      setFace(i, uint16_t(between(random, 0, mesh.vertexCount - 1)), uint16_t(between(random, 0, mesh.vertexCount - 1)),
              uint16_t(between(random, 0, mesh.vertexCount - 1)));
    state::object.faceCount = faceCount;
    for (uint32_t k = 0; k < kBlockSize; ++k) state::buffers.envMap[k] = uint8_t(between(random, 0, 255));
  }

  static std::vector<uint32_t> frontList(FrontFaceLister list) {
    std::vector<uint32_t> front(kFaceLimit + kFrontListSlack);
    front.resize(size_t(list(state::object.faces, state::object.faceCount, front.data())));
    return front;
  }

  // The whole bin buffer and the counts after binFaces from empty bins.
  static std::vector<uint8_t> binned() {
    state::bins.clear();
    std::memset(state::buffers.binBuffer, 0xAB, kBlockSize);
    binFaces(state::object, state::buffers, state::bins);
    std::vector<uint8_t> out(state::buffers.binBuffer, state::buffers.binBuffer + kBlockSize);
    const auto* counts = reinterpret_cast<const uint8_t*>(state::bins.binCounts);
    out.insert(out.end(), counts, counts + sizeof state::bins.binCounts);
    return out;
  }

  static std::vector<uint8_t> dotted() {
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    drawDots(state::object, state::buffers);
    return {state::buffers.drawBuffer, state::buffers.drawBuffer + kBlockSize};
  }
};

TEST_F(FrontFacesTest, EveryPathListsTheFrontFacesAndBinsOfThePortableLoop) {
  unsigned seed = 1;
  for (const Mesh& mesh : kMeshes)
    for (uint16_t faceCount : kFaceCounts) {
      build(mesh, faceCount, seed++);
      const std::vector<uint32_t> expected = frontList(listFrontFacesPortable);
      if (faceCount >= 100) {
        // Both sides of the test occur, so the order of the list is checked too.
        EXPECT_GT(expected.size(), faceCount / 5u) << mesh.name;
        EXPECT_LT(expected.size(), faceCount * 4u / 5u) << mesh.name;
      }
      for (SimdPath path : runnableSimdPaths())
        EXPECT_EQ(frontList(geometryKernels(path).listFrontFaces), expected)
            << mesh.name << ", " << faceCount << " faces, " << simdPathName(path);
    }
}

TEST_F(FrontFacesTest, EveryPathFillsTheBinsAsThePortableLoopDoes) {
  unsigned seed = 100;
  // The first three meshes put faces outside the bins, which would stop at the report.
  for (const Mesh& mesh : {kMeshes[3], kMeshes[4]})
    for (uint16_t faceCount : kFaceCounts) {
      build(mesh, faceCount, seed++);
      std::vector<uint8_t> expected;
      {
        ScopedSimdPath portable(SimdPath::Portable);
        expected = binned();
      }
      for (SimdPath path : runnableSimdPaths()) {
        ScopedSimdPath use(path);
        EXPECT_EQ(binned(), expected) << mesh.name << ", " << faceCount << " faces, " << simdPathName(path);
      }
    }
}

TEST_F(FrontFacesTest, EveryPathPlotsTheDotsOfThePortableLoopInItsOrder) {
  unsigned seed = 200;
  for (const Mesh& mesh : kMeshes)
    for (uint16_t faceCount : kFaceCounts) {
      build(mesh, faceCount, seed++);
      std::vector<uint8_t> expected;
      {
        ScopedSimdPath portable(SimdPath::Portable);
        expected = dotted();
      }
      for (SimdPath path : runnableSimdPaths()) {
        ScopedSimdPath use(path);
        EXPECT_EQ(dotted(), expected) << mesh.name << ", " << faceCount << " faces, " << simdPathName(path);
      }
    }
}

// Meshes of faces a few pixels across, where most faces span no more than two scanlines:
// spans that start and end on a pixel's edge, corners sharing rows (ties in the ordering),
// and columns where 64 x x wraps at 16 bits (x = 512 is -32768 in 1/64 pixels).
const Mesh kTinyMeshes[] = {
    {"faces of a few pixels on the screen", 40, [](Random& r) { return int16_t(between(r, 98, 102)); },
     [](Random& r) { return int16_t(between(r, -100, 100)); }},
    {"columns about 512, where 64 x wraps", 40, [](Random& r) { return int16_t(between(r, 510, 514)); },
     [](Random& r) { return int16_t(between(r, -100, 100)); }},
    {"columns about -512 and rows about the 16-bit ends", 40,
     [](Random& r) { return int16_t(between(r, 0, 1) ? between(r, -514, -510) : between(r, 32765, 32767)); },
     [](Random& r) { return int16_t(between(r, -100, 100)); }},
};

// What each of the four triangle fillers draws of face i alone, into a cleared drawBuffer:
// whether any byte changed.
bool anyFillerDraws(const Face& face) {
  const FillMaps maps{state::buffers.envMap, state::buffers.textureMap, state::buffers.bumpMap,
                      state::tables.ShadeTable, state::buffers.drawBuffer};
  static const std::vector<uint8_t> clear(kBlockSize, 0);
  for (auto* fill : {fillEnvTriangle, fillTexturedTriangle, fillBumpEnvTriangle, fillBumpTexturedTriangle}) {
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    fill(*face.v[0], *face.v[1], *face.v[2], maps);
    if (std::memcmp(state::buffers.drawBuffer, clear.data(), kBlockSize) != 0) return true;
  }
  return false;
}

// The listers that mark the faces that draw nothing list what the portable loop lists, and
// every face they mark draws no byte with any filler; on faces of one or two scanlines
// they mark most of those that draw nothing, so the marking is not left out.
TEST_F(FrontFacesTest, TheMarkedFacesOfEveryMarkingListerDrawNothing) {
  for (uint32_t k = 0; k < kBlockSize; ++k) {
    state::buffers.textureMap[k] = uint8_t(1 + k % 251);
    state::buffers.bumpMap[k] = uint8_t(k * 13 ^ k >> 8);
  }
  for (int k = 0; k < kShadeTableSize; ++k) state::tables.ShadeTable[k] = uint8_t(1 + k % 241);
  unsigned seed = 300;
  std::vector<Mesh> meshes(std::begin(kTinyMeshes), std::end(kTinyMeshes));
  meshes.push_back(kMeshes[2]);  // the 4 x 4 grid
  meshes.push_back(kMeshes[3]);  // screen-sized faces, which are rarely empty
  for (const Mesh& mesh : meshes)
    for (uint16_t faceCount : {uint16_t(kFaceLimit - 1), uint16_t(100), uint16_t(33), uint16_t(7)}) {
      build(mesh, faceCount, seed++);
      for (uint32_t k = 0; k < kBlockSize; ++k) state::buffers.envMap[k] |= 1;  // every pixel drawn shows
      const std::vector<uint32_t> expected = frontList(listFrontFacesPortable);
      // Whether each listed face draws, and whether it is an empty one of at most two scanlines.
      std::vector<bool> draws(expected.size()), shortAndEmpty(expected.size());
      for (size_t f = 0; f < expected.size(); ++f) {
        const Face& face = state::object.faces[expected[f] & 0xFFFF];
        draws[f] = anyFillerDraws(face);
        const auto [low, high] = std::minmax({face.v[0]->y, face.v[1]->y, face.v[2]->y});
        shortAndEmpty[f] = !draws[f] && high - low <= 2;
      }
      for (SimdPath path : runnableSimdPaths()) {
        const FrontFaceLister marking = geometryKernels(path).listFrontFacesMarkingEmpty;
        if (marking == nullptr) continue;
        const std::string what = std::string(mesh.name) + ", " + std::to_string(faceCount) + " faces, " + simdPathName(path);
        const std::vector<uint32_t> listed = frontList(marking);
        ASSERT_EQ(listed.size(), expected.size()) << what;
        int marked = 0;
        for (size_t f = 0; f < listed.size(); ++f) {
          EXPECT_EQ(listed[f] & ~kEmptyFace, expected[f]) << what << ", entry " << f;
          const bool isMarked = (listed[f] & kEmptyFace) != 0;
          EXPECT_FALSE(isMarked && draws[f]) << what << ": face " << (expected[f] & 0xFFFF) << " is marked and draws";
          // The last few faces of a list may come from a scalar loop that marks nothing.
          if (f + 8 < listed.size()) {
            EXPECT_EQ(isMarked, bool(shortAndEmpty[f])) << what << ": face " << (expected[f] & 0xFFFF);
          }
          marked += isMarked;
        }
        if (faceCount >= 100 && mesh.coordinate != kMeshes[3].coordinate) {
          EXPECT_GT(marked, int(listed.size()) / 10) << what;
        }
      }
    }
}

}  // namespace
