// A picture the X-ray views are drawn on: 0xRRGGBB pixels, rectangles, lines, text in
// the console font (canvas_png.h writes it to a file).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;

  Canvas(int w, int h, uint32_t background = 0x101014) : width(w), height(h), rgb(size_t(w) * h, background) {}

  void plot(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) rgb[size_t(y) * width + x] = colour;
  }
  void fill(int x, int y, int w, int h, uint32_t colour);
  void outline(int x, int y, int w, int h, uint32_t colour);
  void line(int x0, int y0, int x1, int y1, uint32_t colour);
  // Text in the 8 x 16 console font, each font pixel scale x scale; returns the width drawn.
  int text(int x, int y, const std::string& s, uint32_t colour, int scale = 1);
};

// Colours with meaning across the views.
constexpr uint32_t kCaptionColour = 0xE8E8E8;
constexpr uint32_t kDimColour = 0x707078;
constexpr uint32_t kTitleColour = 0xFFD060;
constexpr uint32_t kRestoredColour = 0x40D0F0, kCopiedColour = 0xF0D040, kDroppedColour = 0xF04040;

}  // namespace host
