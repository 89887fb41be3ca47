// The terminal's pixel pictures: one frame of the demo scaled to 4:3 and encoded as
// sixel (libsixel, from the indexed pixels) and as kitty's PNG in base64, with the bytes
// each picture sends to the terminal.
#include <benchmark/benchmark.h>

#include <cstring>

#include "machine/backend/capture_shape.h"
#include "machine/terminal/kitty_encoder.h"
#include "machine/terminal/sixel_encoder.h"
#include "support/run_lumivo.h"

namespace {

// A golden frame of the demo at the width given, 4:3.
machine::IndexedImage scaledFrame(int width) {
  const IndexedPng frame = readIndexedPng(std::string(LUMIVO_SOURCE_DIR) + "/tests/golden/frames/phong-plastic-front.png");
  machine::IndexedImage image;
  image.width = width;
  image.height = width * 3 / 4;
  image.pixels.resize(size_t(image.width) * image.height);
  if (frame.pixels.size() != 64000 || frame.palette.size() != 768) return image;
  std::memcpy(image.palette, frame.palette.data(), 768);
  machine::scaleIndexed(frame.pixels.data(), 320, 200, image.pixels.data(), image.width, image.height);
  return image;
}

template <std::string (*encode)(const machine::IndexedImage&)>
void BM_Encode(benchmark::State& state) {
  const machine::IndexedImage image = scaledFrame(int(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = encode(image);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(bytes);
}

std::string sixel(const machine::IndexedImage& image) { return machine::terminal::encodeSixel(image); }
std::string kitty(const machine::IndexedImage& image) { return machine::terminal::encodeKitty(image); }

}  // namespace

BENCHMARK_TEMPLATE(BM_Encode, sixel)->Name("BM_TerminalSixel")->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Encode, kitty)->Name("BM_TerminalKitty")->Arg(320)->Arg(640)->Arg(960)->Unit(benchmark::kMillisecond);
