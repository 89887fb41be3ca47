/*
 * Fits a 4:3 picture into a grid of character cells, samples it into them and turns glyphs into
 * bytes for the terminal. drawHalfBlocks does not clip, so its area must lie inside the grid, as
 * pictureArea's does. An empty area draws nothing.
 */
#include "machine/terminal/terminal_cells.h"

#include <algorithm>

namespace machine::terminal {

Area pictureArea(int columns, int rows) {
  // Terminal cells are about twice as high as wide, so a half-block pixel is square.
  int width = std::min(columns, rows * 2 * 4 / 3);
  int pixelRows = width * 3 / 4;
  // A cell holds two pixel rows, so an odd count is rounded down: 80 x 25 gives width 66 and 49
  // rows, cut to 48, hence 24 cells high.
  pixelRows -= pixelRows % 2;
  width = std::max(width, 0);
  const int height = std::max(pixelRows / 2, 0);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

void drawHalfBlocks(std::vector<Cell>& cells, int columns, const Area& area, int width, int height,
                    const std::function<uint32_t(int x, int y)>& pixel) {
  for (int cy = 0; cy < area.height; ++cy) {
    // With 24 cells for 200 picture rows, cell row 1 shows rows 8 and 12.
    const int upper = (2 * cy) * height / (2 * area.height);
    const int lower = (2 * cy + 1) * height / (2 * area.height);
    for (int cx = 0; cx < area.width; ++cx) {
      const int x = cx * width / area.width;
      Cell& cell = cells[size_t(area.top + cy) * size_t(columns) + size_t(area.left + cx)];
      cell.glyph = kHalfBlock;
      cell.foreground = pixel(x, upper);
      cell.background = pixel(x, lower);
    }
  }
}

void appendUtf8(std::string& out, char32_t glyph) {
  if (glyph < 0x80) {
    out += char(glyph);
  } else if (glyph < 0x800) {
    out += char(0xC0 | (glyph >> 6));
    out += char(0x80 | (glyph & 0x3F));
  } else if (glyph < 0x10000) {
    out += char(0xE0 | (glyph >> 12));
    out += char(0x80 | ((glyph >> 6) & 0x3F));
    out += char(0x80 | (glyph & 0x3F));
  } else {
    out += char(0xF0 | (glyph >> 18));
    out += char(0x80 | ((glyph >> 12) & 0x3F));
    out += char(0x80 | ((glyph >> 6) & 0x3F));
    out += char(0x80 | (glyph & 0x3F));
  }
}

}  // namespace machine::terminal
