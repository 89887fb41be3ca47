// The rasterizer: each filler on fixed sets of triangles (pixels per second), a
// per-pixel-call variant of the walk for comparison with the template pixel loops,
// and whole frames of the default object in each style with bump mapping off and on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/images.h"
#include "assets/mesh.h"
#include "platform/buffers.h"
#include "frame/frame.h"
#include "frame/rect_copy.h"
#include "machine/pc/host_setup.h"
#include "platform/simd_path.h"
#include "raster/fillers.h"
#include "raster/raster_kernels.h"
#include "raster/raster_state.h"
#include "raster/triangle_walk.h"
#include "shading/maps.h"
#include "shading/shade_table.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"

namespace {

using Triangle = std::array<ScreenVertex, 3>;

ScreenVertex at(int x, int y, std::mt19937& random) {
  auto coord = [&](int top) { return int16_t(std::uniform_int_distribution<int>(0, top)(random)); };
  return ScreenVertex{int16_t(x), int16_t(y), 0, coord(255), coord(255), coord(244), coord(244)};
}

// Eight large triangles across the screen, spans of 100 to 320 pixels.
std::vector<Triangle> longSpanTriangles() {
  std::mt19937 random(5);
  const int corners[8][6] = {{0, 0, 319, 10, 10, 199},   {319, 0, 300, 199, 0, 120}, {5, 20, 315, 40, 160, 190},
                             {0, 199, 319, 180, 150, 0}, {20, 10, 310, 90, 30, 180}, {300, 5, 280, 195, 0, 100},
                             {0, 60, 319, 50, 200, 199}, {160, 0, 319, 199, 0, 199}};
  std::vector<Triangle> set;
  for (auto& c : corners) set.push_back({at(c[0], c[1], random), at(c[2], c[3], random), at(c[4], c[5], random)});
  return set;
}

// 4096 faces of a few pixels each, like the default object's at viewDistance 200.
std::vector<Triangle> meshFaceTriangles() {
  std::mt19937 random(6);
  std::vector<Triangle> set;
  while (set.size() < 4096) {
    const int x = std::uniform_int_distribution<int>(10, 300)(random);
    const int y = std::uniform_int_distribution<int>(10, 180)(random);
    auto near = [&] { return std::uniform_int_distribution<int>(-5, 5)(random); };
    set.push_back({at(x + near(), y + near(), random), at(x + near(), y + near(), random),
                   at(x + near(), y + near(), random)});
  }
  return set;
}

enum Filler { Env, Textured, BumpEnv, BumpTextured };

void fill(Filler f, const Triangle& t) {
  switch (f) {
    case Env: fillEnvTriangle(t[0], t[1], t[2], demoFillMaps()); break;
    case Textured: fillTexturedTriangle(t[0], t[1], t[2], demoFillMaps()); break;
    case BumpEnv: fillBumpEnvTriangle(t[0], t[1], t[2], demoFillMaps()); break;
    case BumpTextured: fillBumpTexturedTriangle(t[0], t[1], t[2], demoFillMaps()); break;
  }
}

// Maps of the demo's kind: smooth light and env maps, a texture of 32 colours, a bumpy height map.
void setUpMaps() {
  attachTestBuffers();
  std::mt19937 random(9);
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    const int row = int(i >> 8), column = int(i & 255);
    state::buffers.envMap[i] = uint8_t((row + column) / 4);  // 0..127, a level for the textured fillers too
    state::buffers.textureMap[i] = uint8_t((row / 8 + column / 8) & 31);
    state::buffers.bumpMap[i] = uint8_t(128 + ((row * 3) & 15) - ((column * 5) & 15));
  }
  for (auto& entry : state::tables.ShadeTable) entry = uint8_t(random());
}

// Pixels the filler draws for the set, each triangle counted on its own (the bump
// fillers drop a few faces in their column set-up, so they draw fewer).
int64_t pixelsDrawn(Filler f, const std::vector<Triangle>& set) {
  static uint8_t saved[3][kBlockSize];
  std::memcpy(saved[0], state::buffers.envMap, kBlockSize);
  std::memcpy(saved[1], state::buffers.textureMap, kBlockSize);
  std::memcpy(saved[2], state::buffers.bumpMap, kBlockSize);
  uint8_t savedShades[kShadeTableSize];
  std::memcpy(savedShades, state::tables.ShadeTable, sizeof savedShades);
  std::memset(state::buffers.envMap, 1, kBlockSize);
  std::memset(state::buffers.bumpMap, 0, kBlockSize);
  std::memset(state::tables.ShadeTable, 1, sizeof savedShades);
  int64_t pixels = 0;
  for (const Triangle& t : set) {
    std::memset(state::buffers.drawBuffer, 0, kBlockSize);
    fill(f, t);
    for (uint32_t i = 0; i < kBlockSize; ++i) pixels += state::buffers.drawBuffer[i];
  }
  std::memcpy(state::buffers.envMap, saved[0], kBlockSize);
  std::memcpy(state::buffers.textureMap, saved[1], kBlockSize);
  std::memcpy(state::buffers.bumpMap, saved[2], kBlockSize);
  std::memcpy(state::tables.ShadeTable, savedShades, sizeof savedShades);
  return pixels;
}

void runFiller(benchmark::State& state, Filler f, const std::vector<Triangle>& set) {
  setUpMaps();
  const int64_t pixels = pixelsDrawn(f, set);
  for (auto _ : state) {
    for (const Triangle& t : set) fill(f, t);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = benchmark::Counter(double(pixels * int64_t(state.iterations())), benchmark::Counter::kIsRate);
  state.counters["triangles"] =
      benchmark::Counter(double(set.size() * size_t(state.iterations())), benchmark::Counter::kIsRate);
  state.counters["pixels/triangle"] = double(pixels) / double(set.size());
}

void BM_LongSpans(benchmark::State& state) { runFiller(state, Filler(state.range(0)), longSpanTriangles()); }
void BM_MeshFaces(benchmark::State& state) { runFiller(state, Filler(state.range(0)), meshFaceTriangles()); }

// This machine is shared and its timings vary: with --benchmark_repetitions=N the
// best of the repetitions (min time, max rate) is the figure to read.
template <class B>
B* bestOf(B* b) {
  return b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void fillerNames(benchmark::internal::Benchmark* b) {
  bestOf(b)->ArgName("filler");
  for (int f = Env; f <= BumpTextured; ++f) b->Arg(f);
}
BENCHMARK(BM_LongSpans)->Apply(fillerNames);
BENCHMARK(BM_MeshFaces)->Apply(fillerNames);

// The mesh-sized faces as one run of faces, as drawBins hands them over (set up in
// batches, then walked), on each SIMD path this CPU runs (path 0 portable, 1 simd128, 2 AVX2, 3 AVX-512).
void BM_MeshFaceRun(benchmark::State& state) {
  const auto path = SimdPath(state.range(1));
  if (!cpuRuns(path)) {
    state.SkipWithError("this CPU cannot run that path");
    return;
  }
  const SimdPath previous = activeSimdPath();
  useSimdPath(path);
  const Filler f = Filler(state.range(0));
  setUpMaps();
  std::vector<Triangle> set = meshFaceTriangles();
  std::vector<Face> faces;
  std::vector<uint16_t> order;
  for (Triangle& t : set) {
    order.push_back(uint16_t(faces.size()));
    faces.push_back(Face{{&t[0], &t[1], &t[2]}});
  }
  const FaceRun run{faces.data(), order.data(), int(order.size())};
  const FillMaps maps = demoFillMaps();
  const FaceRunFiller fill = f == Env ? fillEnvFaces : f == Textured ? fillTexturedFaces : f == BumpEnv ? fillBumpEnvFaces : fillBumpTexturedFaces;
  for (auto _ : state) {
    fill(run, maps);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = benchmark::Counter(double(run.count) * double(state.iterations()), benchmark::Counter::kIsRate);
  useSimdPath(previous);
}
BENCHMARK(BM_MeshFaceRun)->Apply([](benchmark::internal::Benchmark* b) {
  bestOf(b)->ArgNames({"filler", "path"})->ArgsProduct({{Env, Textured, BumpEnv, BumpTextured}, {0, 1, 2}});
});

// The batch set-up alone, on the mesh-sized faces in batches of 64, per set-up (0 env,
// 1 textured, 2 bump) and SimdPath (0 the portable reference, 1 simd128, 2 avx2, 3
// avx512); the faces counter's inverse is the time per face.
void BM_FaceSetUp(benchmark::State& state) {
  const auto setup = raster::FaceSetup(state.range(0));
  const auto path = SimdPath(state.range(1));
  if (!cpuRuns(path)) {
    state.SkipWithError("this CPU cannot run that path");
    return;
  }
  const raster::FaceSetupKernel setUp =
      path == SimdPath::Portable ? raster::setUpFacesPortable : raster::rasterKernels(path).setUpFaces;
  if (setUp == nullptr) {
    state.SkipWithError("that path has no batch set-up");
    return;
  }
  std::vector<Triangle> set = meshFaceTriangles();
  std::vector<Face> faces;
  std::vector<uint16_t> order;
  for (Triangle& t : set) {
    order.push_back(uint16_t(faces.size()));
    faces.push_back(Face{{&t[0], &t[1], &t[2]}});
  }
  static raster::FaceRecords records;
  const int count = int(order.size());
  for (auto _ : state) {
    for (int first = 0; first < count; first += raster::kFaceBatch) {
      setUp(faces.data(), order.data() + first, std::min(raster::kFaceBatch, count - first), setup, records);
      benchmark::DoNotOptimize(&records);
      benchmark::ClobberMemory();
    }
  }
  state.counters["faces"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaceSetUp)->Apply([](benchmark::internal::Benchmark* b) {
  bestOf(b)->ArgNames({"setup", "path"})->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}});
});

// For comparison with fillEnvTriangle: the same walk, with its pixel loop behind a
// call per pixel through a function pointer the compiler cannot see through.
__attribute__((noinline)) void envPixel(uint8_t* out, uint32_t eu, uint32_t ev) {
  *out = state::buffers.envMap[raster::mapOffset(eu, ev)];
}
void (*volatile envPixelCall)(uint8_t*, uint32_t, uint32_t) = envPixel;

struct EnvPixelCalls {
  raster::Steps step;
  void operator()(uint8_t* out, int count, raster::Accumulators& a) const {
    void (*const pixel)(uint8_t*, uint32_t, uint32_t) = envPixelCall;
    uint32_t eu = a.eu, ev = a.ev;
    for (uint8_t* const end = out + count; out != end; ++out) {
      pixel(out, eu, ev);
      eu += raster::widen(step.eu);
      ev += raster::widen(step.ev);
    }
    a.eu = uint16_t(eu), a.ev = uint16_t(ev);
  }
};

void fillEnvTrianglePerPixelCall(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3) {
  raster::EdgeWalk& walk = state::raster.edgeWalk;
  raster::TriangleSetup t;
  if (!raster::setUpTriangle<raster::kEnvCoords>(v1, v2, v3, t, walk)) return;
  raster::walkScanlines<raster::kEnvCoords>(t.rowOffset, state::buffers.drawBuffer, EnvPixelCalls{t.stepX}, walk);
}

void BM_LongSpansEnvPerPixelCall(benchmark::State& state) {
  setUpMaps();
  const std::vector<Triangle> set = longSpanTriangles();
  const int64_t pixels = pixelsDrawn(Env, set);
  for (auto _ : state) {
    for (const Triangle& t : set) fillEnvTrianglePerPixelCall(t[0], t[1], t[2]);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = benchmark::Counter(double(pixels * int64_t(state.iterations())), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongSpansEnvPerPixelCall)->Apply([](benchmark::internal::Benchmark* b) { bestOf(b); });

// Whole frames: the default object near (viewDistance 200) and far (600), turning by 3 and -2 per frame.
bool haveDefaultAssets() {
  for (const char* name : {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct", "zolte.raw", "refmap.raw", "bumpmap.raw",
                           "texture.raw", "texture.pal"})
    if (!std::filesystem::exists(std::filesystem::path(LUMIVO_ASSET_DIR) / name)) return false;
  return true;
}

void BM_Frame(benchmark::State& state) {
  if (!haveDefaultAssets()) {
    state.SkipWithError("the default asset set was not built");
    return;
  }
  const auto style = RenderStyle(state.range(0));
  attachTestBuffers();
  machine::reset();
  machine::setDataDirectory(LUMIVO_ASSET_DIR);
  loadTexture(state::buffers.textureMap, state::tables.texturePalette);
  buildColourList(state::tables, state::scratchArea.colourList);
  buildTexturePalette(state::tables, state::scratchArea.colourList);
  buildSphereTable(state::tables.SphereTable);
  loadBumpMap(state::buffers.bumpMap);
  loadMesh(state::object);
  loadBackground(state::buffers.backgroundBuffer);
  if (style == PhongPlastic) buildPhongMap(state::buffers.envMap);
  if (style == Metal) loadReflectionImage(state::buffers.envMap);
  if (style == PhongTexture) buildLightMap(state::buffers.envMap);
  state::demo.view.renderStyle = style;
  state::demo.view.bumpOn = int16_t(state.range(1));
  state::demo.view.fillOn = 1;
  state::demo.view.viewDistance = int16_t(state.range(2));
  state::demo.view.angleX = 0;
  state::demo.view.angleY = 0;
  state::demo.rects.frameRect = state::demo.rects.blitRect = fullScreenRect;
  for (auto _ : state) {
    state::demo.view.angleX = int16_t((state::demo.view.angleX + 3) & 511);
    state::demo.view.angleY = int16_t((state::demo.view.angleY - 2) & 511);
    renderFrame(state::demo.view, state::demo.rects);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state::demo.view.bumpOn = 0;
}
BENCHMARK(BM_Frame)
    ->Apply([](benchmark::internal::Benchmark* b) { bestOf(b); })
    ->ArgNames({"style", "bump", "distance"})
    ->ArgsProduct({{PhongPlastic, Metal, PhongTexture}, {0, 1}, {200, 600}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
