// The character cells a terminal shows, and the half-block pictures drawn in them: two
// pixels a cell, the upper in the glyph's colour, the lower in the cell's background.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace machine::terminal {

constexpr char32_t kHalfBlock = U'\u2580';

struct Cell {
  uint32_t foreground = 0;
  uint32_t background = 0;
  char32_t glyph = ' ';
  bool operator==(const Cell&) const = default;
};

struct Area {
  int left, top, width, height;  // in cells; height counts two pixel rows per cell
};

// The largest 4:3 area of square half-block pixels in a terminal of this size, centred.
Area pictureArea(int columns, int rows);

// A width x height picture (pixel(x, y) its 0xRRGGBB colours) scaled into the area, each
// half cell the pixel at its top left corner.
void drawHalfBlocks(std::vector<Cell>& cells, int columns, const Area& area, int width, int height,
                    const std::function<uint32_t(int x, int y)>& pixel);

// The glyph as UTF-8.
void appendUtf8(std::string& out, char32_t glyph);

}  // namespace machine::terminal
