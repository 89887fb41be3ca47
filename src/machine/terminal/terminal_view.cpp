/*
 * Draws a host's view of cells into a grid stored row after row. drawCellView takes the places
 * from cellViewLayout, fills the picture's area with half blocks, then recolours halves for the
 * outlines and writes the caption and the lines. The cells must already number at least columns *
 * rows.
 */
#include "machine/terminal/terminal_view.h"

#include <algorithm>

namespace machine::terminal {
namespace {

constexpr int kTextWidth = 80;

// The row must lie within the grid, as only the right edge is checked here. Where a colour list is
// shorter than the text, the remaining characters take the line's own colour.
void drawLine(std::vector<Cell>& cells, int columns, int row, int left, const CellLine& line) {
  for (size_t i = 0; i < line.text.size() && left + int(i) < columns; ++i) {
    Cell& cell = cells[size_t(row) * size_t(columns) + size_t(left) + i];
    const char32_t c = line.text[i];
    cell.glyph = c < 32 || c == 127 ? U' ' : c;
    cell.foreground = i < line.foregrounds.size() ? line.foregrounds[i] : line.foreground;
    cell.background = i < line.backgrounds.size() ? line.backgrounds[i] : line.background;
  }
}

// One half-block row (two a cell row) of the area set at column cx, or a column of them.
void setHalf(std::vector<Cell>& cells, int columns, const Area& a, int cx, int half, uint32_t rgb) {
  if (cx < 0 || cx >= a.width || half < 0 || half >= 2 * a.height) return;
  // Half 5 is the lower half of the area's cell row 2, so its colour goes into that cell's
  // background.
  Cell& cell = cells[size_t(a.top + half / 2) * size_t(columns) + size_t(a.left + cx)];
  (half % 2 == 0 ? cell.foreground : cell.background) = rgb;
}

void drawOutline(std::vector<Cell>& cells, int columns, const Area& a, const PixelOutline& o) {
  if (a.width <= 0 || a.height <= 0 || o.maxX < o.minX || o.maxY < o.minY) return;
  auto column = [&](int x) { return std::clamp(x, 0, kCellViewWidth - 1) * a.width / kCellViewWidth; };
  auto half = [&](int y) { return std::clamp(y, 0, kCellViewHeight - 1) * 2 * a.height / kCellViewHeight; };
  // The outset comes after the clamping, so a side it pushes off the picture is dropped by
  // setHalf, not drawn along the edge.
  const int c0 = column(o.minX) - o.outset, c1 = column(o.maxX) + o.outset;
  const int h0 = half(o.minY) - o.outset, h1 = half(o.maxY) + o.outset;
  for (int c = c0; c <= c1; ++c) setHalf(cells, columns, a, c, h0, o.rgb), setHalf(cells, columns, a, c, h1, o.rgb);
  for (int h = h0; h <= h1; ++h) setHalf(cells, columns, a, c0, h, o.rgb), setHalf(cells, columns, a, c1, h, o.rgb);
}

}  // namespace

CellViewLayout cellViewLayout(int columns, int rows, int lineCount) {
  CellViewLayout layout;
  layout.textLeft = std::max(0, (columns - kTextWidth) / 2);
  layout.linesTop = std::max(1, rows - lineCount);
  // With 25 rows and 3 lines, linesTop is 22 and the picture may use the 21 rows from 1 to 21.
  Area a = pictureArea(columns, std::max(0, layout.linesTop - 1));
  a.top += 1;  // under the caption
  layout.picture = a;
  return layout;
}

void drawCellView(std::vector<Cell>& cells, int columns, int rows, const CellView& view,
                  const std::function<uint32_t(int x, int y)>& machinePicture) {
  if (columns <= 0 || rows <= 0) return;
  const CellViewLayout layout = cellViewLayout(columns, rows, int(view.lines.size()));
  // A picture of another size counts as none, which keeps the index below in bounds.
  const bool own = view.picture.size() == size_t(kCellViewWidth) * kCellViewHeight;
  drawHalfBlocks(cells, columns, layout.picture, kCellViewWidth, kCellViewHeight, [&](int x, int y) {
    return own ? view.picture[size_t(y) * kCellViewWidth + size_t(x)] : machinePicture(x, y);
  });
  for (const PixelOutline& o : view.outlines) drawOutline(cells, columns, layout.picture, o);
  drawLine(cells, columns, 0, layout.textLeft, view.caption);
  for (size_t i = 0; i < view.lines.size() && layout.linesTop + int(i) < rows; ++i)
    drawLine(cells, columns, layout.linesTop + int(i), layout.textLeft, view.lines[i]);
}

}  // namespace machine::terminal
