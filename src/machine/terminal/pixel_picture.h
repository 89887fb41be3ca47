// Mode 13h drawn in a terminal's own pixels (sixel or kitty graphics): the screen scaled
// to the largest 4:3 picture the terminal holds, placed at a character cell, and sent
// again only when the screen, its palette or the terminal's size changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/backend/screen_image.h"
#include "machine/terminal/pixel_choice.h"

namespace machine::terminal {

struct CellPixels {
  int width = 0;  // of one character cell
  int height = 0;
};

// Where the picture goes: its top left cell (from 0) and its size in pixels.
struct PixelPlace {
  int column = 0, row = 0;
  int width = 0, height = 0;
  bool operator==(const PixelPlace&) const = default;
};

// At most kMaxPixelWidth across (three pixels for one of the screen's): beyond it only
// the bytes sent grow, not what the picture shows.
constexpr int kMaxPixelWidth = 960;
constexpr int kMinPixelWidth = 8;  // 8 x 6: one band of sixels

// The largest centred 4:3 picture in the terminal's cells, keeping off the last row (a
// sixel image that reaches it scrolls the screen); width 0 when nothing fits.
PixelPlace pixelPlace(int columns, int rows, CellPixels cell);

class PixelPicture {
 public:
  explicit PixelPicture(PixelProtocol protocol) : protocol_(protocol) {}
  // What brings the terminal's picture up to this screen (captureScreen's, in mode 13h);
  // empty when it shows it already.
  std::string update(const IndexedImage& screen, int columns, int rows, CellPixels cell);
  // What removes the picture; the next update draws it again.
  std::string clear();

 private:
  PixelProtocol protocol_;
  bool shown_ = false;
  PixelPlace place_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> palette_;
};

}  // namespace machine::terminal
