// The colour and lighting tables: what the initialisation builds once (colour
// list, median cut and shade table, sphere table) and what each style switch
// computes (its palette and its map), without the retrace waits.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "assets/images.h"
#include "assets/scratch.h"
#include "platform/buffers.h"
#include "shading/maps.h"
#include "shading/palettes.h"
#include "shading/shade_table.h"
#include "shading/background_remap.h"
#include "shell/style_switch.h"
#include "support/demo_fixture.h"

namespace {

// The default asset set's texture palette when the build made it, else 32 spread colours.
void loadBenchTexturePalette() {
  const std::string path = std::string(LUMIVO_ASSET_DIR) + "/texture.pal";
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    const size_t read = std::fread(state::tables.texturePalette, 3, kTextureColours, file);
    std::fclose(file);
    if (read == kTextureColours) return;
  }
  for (int t = 0; t < kTextureColours; ++t)
    state::tables.texturePalette[t] = {static_cast<uint8_t>(t * 2), static_cast<uint8_t>(t * 37 % 64), static_cast<uint8_t>(63 - t)};
}

void BM_InitialisationTables(benchmark::State& state) {
  loadBenchTexturePalette();
  for (auto _ : state) {
    buildColourList(state::tables, state::scratchArea.colourList);
    buildTexturePalette(state::tables, state::scratchArea.colourList);
    buildSphereTable(state::tables.SphereTable);
    benchmark::DoNotOptimize(state::tables.ShadeTable);
  }
}
BENCHMARK(BM_InitialisationTables)->Unit(benchmark::kMillisecond);

void BM_ColourList(benchmark::State& state) {
  loadBenchTexturePalette();
  for (auto _ : state) {
    buildColourList(state::tables, state::scratchArea.colourList);
    benchmark::DoNotOptimize(state::scratchArea.colourList);
  }
}
BENCHMARK(BM_ColourList)->Unit(benchmark::kMicrosecond);

void BM_MedianCut(benchmark::State& state) {
  loadBenchTexturePalette();
  buildColourList(state::tables, state::scratchArea.colourList);
  for (auto _ : state) {
    state::tables.shadePaletteCount = 0;
    medianCut(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, 8);
    benchmark::DoNotOptimize(state::tables.shadePalette);
  }
}
BENCHMARK(BM_MedianCut)->Unit(benchmark::kMicrosecond);

void BM_TexturePalette(benchmark::State& state) {
  loadBenchTexturePalette();
  buildColourList(state::tables, state::scratchArea.colourList);
  for (auto _ : state) {
    buildTexturePalette(state::tables, state::scratchArea.colourList);
    benchmark::DoNotOptimize(state::tables.ShadeTable);
  }
}
BENCHMARK(BM_TexturePalette)->Unit(benchmark::kMicrosecond);

void BM_SphereTable(benchmark::State& state) {
  for (auto _ : state) {
    buildSphereTable(state::tables.SphereTable);
    benchmark::DoNotOptimize(state::tables.SphereTable);
  }
}
BENCHMARK(BM_SphereTable)->Unit(benchmark::kMicrosecond);

void BM_PhongMap(benchmark::State& state) {
  attachTestBuffers();
  for (auto _ : state) {
    buildPhongMap(state::buffers.envMap);
    benchmark::DoNotOptimize(state::buffers.envMap[0]);
  }
}
BENCHMARK(BM_PhongMap)->Unit(benchmark::kMicrosecond);

void BM_LightMap(benchmark::State& state) {
  attachTestBuffers();
  for (auto _ : state) {
    buildLightMap(state::buffers.envMap);
    benchmark::DoNotOptimize(state::buffers.envMap[0]);
  }
}
BENCHMARK(BM_LightMap)->Unit(benchmark::kMicrosecond);

void BM_PhongPlasticPalette(benchmark::State& state) {
  for (auto _ : state) {
    buildPhongPlasticPalette(state::tables.stylePalette);
    benchmark::DoNotOptimize(state::tables.stylePalette);
  }
}
BENCHMARK(BM_PhongPlasticPalette)->Unit(benchmark::kMicrosecond);

void BM_GreyRamp(benchmark::State& state) {
  for (auto _ : state) {
    buildGreyRamp(state::tables.stylePalette);
    benchmark::DoNotOptimize(state::tables.stylePalette);
  }
}
BENCHMARK(BM_GreyRamp)->Unit(benchmark::kMicrosecond);

void BM_TexturedBackgroundRemap(benchmark::State& state) {
  attachTestBuffers();
  for (auto _ : state) {
    remapTexturedBackground(state::buffers.backgroundBuffer, state::tables.ShadeTable);
    benchmark::DoNotOptimize(state::buffers.backgroundBuffer[0]);
  }
}
BENCHMARK(BM_TexturedBackgroundRemap)->Unit(benchmark::kMicrosecond);

// The computation of each switch: palette and map, plus the remap for PhongTexture.
void BM_PhongPlasticSwitchComputation(benchmark::State& state) {
  attachTestBuffers();
  for (auto _ : state) {
    buildPhongPlasticPalette(state::tables.stylePalette);
    buildPhongMap(state::buffers.envMap);
    benchmark::DoNotOptimize(state::buffers.envMap[0]);
  }
}
BENCHMARK(BM_PhongPlasticSwitchComputation)->Unit(benchmark::kMicrosecond);

void BM_PhongTextureSwitchComputation(benchmark::State& state) {
  attachTestBuffers();
  for (auto _ : state) {
    remapTexturedBackground(state::buffers.backgroundBuffer, state::tables.ShadeTable);
    buildLightMap(state::buffers.envMap);
    benchmark::DoNotOptimize(state::buffers.envMap[0]);
  }
}
BENCHMARK(BM_PhongTextureSwitchComputation)->Unit(benchmark::kMicrosecond);

}  // namespace
