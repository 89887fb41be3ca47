// Geometry: transformObject and renderFrame in dot mode on the default object,
// turning at the start speeds (3 and -2 per frame) from the start angles; filled frames for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "assets/mesh.h"
#include "assets/scratch.h"
#include "platform/buffers.h"
#include "frame/frame.h"
#include "frame/rect_copy.h"
#include "geometry/bins.h"
#include "geometry/dots.h"
#include "geometry/transform.h"
#include "machine/pc/host_setup.h"
#include "shading/maps.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"

namespace {

bool haveDefaultMesh() {
  for (const char* name : {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct"})
    if (!std::filesystem::exists(std::filesystem::path(LUMIVO_ASSET_DIR) / name)) return false;
  return true;
}

// Stand-in of about the default object's size: a cap of a sphere of radius 13000,
// 30 x 30 vertices and the first 1500 of its triangles, front faces toward the viewer.
void buildSyntheticMesh() {
  constexpr int kSide = 30;
  constexpr double kRadius = 13000;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const double theta = (c - (kSide - 1) / 2.0) / kSide * 2.4;
      const double phi = (r - (kSide - 1) / 2.0) / kSide * 2.4;
      const double nx = std::sin(theta) * std::cos(phi), ny = std::sin(phi), nz = -std::cos(theta) * std::cos(phi);
      const int k = r * kSide + c;
      state::object.modelVertices[k] = {int16_t(nx * kRadius), int16_t(ny * kRadius), int16_t(nz * kRadius)};
      state::object.modelNormals[k] = {int16_t(nx * 256), int16_t(ny * 256), int16_t(nz * 256)};
    }
  state::object.vertexCount = kSide * kSide;
  uint16_t f = 0;
  for (int r = 0; r + 1 < kSide && f < 1500; ++r)
    for (int c = 0; c + 1 < kSide && f < 1500; ++c) {
      const int k = r * kSide + c;
      state::object.faces[f++] = {{&state::object.screenVertices[k], &state::object.screenVertices[k + kSide], &state::object.screenVertices[k + 1]}};
      if (f < 1500) state::object.faces[f++] = {{&state::object.screenVertices[k + 1], &state::object.screenVertices[k + kSide], &state::object.screenVertices[k + kSide + 1]}};
    }
  state::object.faceCount = f;
}

const char* setUpObject() {
  static std::string label;
  attachTestBuffers();
  machine::reset();
  buildSphereTable(state::tables.SphereTable);
  for (uint32_t k = 0; k < kBlockSize; ++k) {
    state::buffers.backgroundBuffer[k] = uint8_t(k * 7);
    state::buffers.envMap[k] = uint8_t(k >> 8);
  }
  if (haveDefaultMesh()) {
    machine::setDataDirectory(LUMIVO_ASSET_DIR);
    loadMesh(state::object);
    label = "default object";
  } else {
    buildSyntheticMesh();
    label = "synthetic mesh (no default asset set)";
  }
  label += ", " + std::to_string(state::object.vertexCount) + " vertices, " + std::to_string(state::object.faceCount) + " faces";
  state::demo.view.angleX = 127;
  state::demo.view.angleY = 20;
  state::demo.view.viewDistance = 200;
  state::demo.rects.frameRect = state::demo.rects.blitRect = fullScreenRect;
  return label.c_str();
}

void turn() {
  state::demo.view.angleX = int16_t((state::demo.view.angleX + 3) & 511);
  state::demo.view.angleY = int16_t((state::demo.view.angleY - 2) & 511);
}

void BM_TransformObject(benchmark::State& state) {
  state.SetLabel(setUpObject());
  for (auto _ : state) {
    turn();
    state::demo.rects.frameRect = emptyRect;
    transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
    benchmark::DoNotOptimize(state::object.screenVertices);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state::object.vertexCount);
}
BENCHMARK(BM_TransformObject);

// The per-face steps alone on one transformed frame: the back-face test and the bins
// (the counts emptied after each run, as drawBins leaves them), and dot mode's test and dots.
void BM_BinFaces(benchmark::State& state) {
  state.SetLabel(setUpObject());
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  for (auto _ : state) {
    binFaces(state::object, state::buffers, state::bins);
    benchmark::DoNotOptimize(state::buffers.binBuffer);
    benchmark::ClobberMemory();
    state::bins.clear();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state::object.faceCount);
}
BENCHMARK(BM_BinFaces);

void BM_DrawDots(benchmark::State& state) {
  state.SetLabel(setUpObject());
  transformObject(state::demo.view, state::tables.SphereTable, state::object, state::demo.rects.frameRect);
  for (auto _ : state) {
    drawDots(state::object, state::buffers);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state::object.faceCount);
}
BENCHMARK(BM_DrawDots);

// One frame in dot mode (argument 0) and, for comparison, filled through the
// environment filler of PhongPlastic (argument 1).
void BM_RenderFrame(benchmark::State& state) {
  state.SetLabel(setUpObject());
  state::demo.view.fillOn = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    turn();
    renderFrame(state::demo.view, state::demo.rects);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state::demo.view.fillOn = 1;
}
BENCHMARK(BM_RenderFrame)->ArgName("filled")->Arg(0)->Arg(1);

// A hostile but valid mesh: 979 vertices and normals anywhere in the 16-bit range, 1619
// faces of random vertices (thin triangles across the whole screen, most of them kept
// as front faces by chance). The frame must stay within a few milliseconds.
void buildHostileMesh() {
  std::mt19937 random(1619);
  std::uniform_int_distribution<int> any(-32768, 32767);
  auto next = [&] { return static_cast<int16_t>(any(random)); };
  Object& object = state::object;
  object.vertexCount = kVertexLimit - 1;
  for (uint16_t k = 0; k < object.vertexCount; ++k) {
    object.modelVertices[k] = {next(), next(), next()};
    object.modelNormals[k] = {next(), next(), next()};
    object.screenVertices[k].tu = next();
    object.screenVertices[k].tv = next();
  }
  object.faceCount = kFaceLimit - 1;
  std::uniform_int_distribution<int> vertex(0, object.vertexCount - 1);
  for (uint16_t f = 0; f < object.faceCount; ++f)
    for (ScreenVertex*& v : object.faces[f].v) v = &object.screenVertices[vertex(random)];
}

void BM_RenderHostileFrame(benchmark::State& state) {
  setUpObject();
  buildHostileMesh();
  state.SetLabel("979 random vertices, 1619 random faces");
  for (auto _ : state) {
    turn();
    renderFrame(state::demo.view, state::demo.rects);
    benchmark::DoNotOptimize(state::buffers.drawBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  setUpObject();
}
BENCHMARK(BM_RenderHostileFrame)->Unit(benchmark::kMillisecond);

void BM_CopyRectFullScreen(benchmark::State& state) {
  setUpObject();
  for (auto _ : state) {
    copyRect(state::buffers.backgroundBuffer, state::buffers.drawBuffer, fullScreenRect);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_CopyRectFullScreen);

}  // namespace
