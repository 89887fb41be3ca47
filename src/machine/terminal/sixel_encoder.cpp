#include "machine/terminal/sixel_encoder.h"

#include <sixel.h>

#include <vector>

namespace machine::terminal {
namespace {

int appendOutput(char* data, int size, void* text) {
  static_cast<std::string*>(text)->append(data, static_cast<size_t>(size));
  return 0;
}

}  // namespace

std::string encodeSixel(const IndexedImage& image) {
  std::string text;
  if (image.width <= 0 || image.height <= 0 || image.paletteSize <= 0 || image.paletteSize > 256) return text;
  sixel_output_t* output = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, appendOutput, &text, nullptr))) return text;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&dither, image.paletteSize, nullptr))) {
    sixel_output_unref(output);
    return text;
  }
  // Seven-bit controls (Esc P ... Esc \), which every terminal reads.
  sixel_output_set_8bit_availability(output, 0);
  std::vector<unsigned char> palette(&image.palette[0][0], &image.palette[0][0] + 3 * size_t(image.paletteSize));
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  // Each index is its own colour register: the palette is written whole, not remapped
  // to the colours in use, which also spares libsixel a pass over the pixels.
  sixel_dither_set_optimize_palette(dither, 1);
  sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
  std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
  if (SIXEL_FAILED(sixel_encode(pixels.data(), image.width, image.height, 8, dither, output))) text.clear();
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  return text;
}

}  // namespace machine::terminal
