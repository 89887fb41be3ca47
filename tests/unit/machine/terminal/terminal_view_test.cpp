// A host's view of cells laid out in terminals of every size: caption, picture, outlines
// and lines each in their place, nothing written outside the cells.
#include "machine/terminal/terminal_view.h"

#include <gtest/gtest.h>

namespace {

using machine::terminal::Cell;
using machine::terminal::kHalfBlock;

// Differs from the grey of the picture and the white of the lines, so a cell with this colour can
// only come from the outline.
constexpr uint32_t kOutline = 0x40D0F0;

// A view whose picture is all grey, a one-pixel outline round the middle and n lines.
machine::CellView testView(int lineCount) {
  // The outline's numbers are left, top, right and bottom, the last two inclusive, in a picture of
  // 320 x 200. Line i is 80 times the letter 'a' + i, so a single glyph tells which line stands in
  // a row.
  machine::CellView v;
  v.caption.text = U"CAPTION";
  v.picture.assign(size_t(machine::kCellViewWidth) * machine::kCellViewHeight, 0x404040);
  v.outlines.push_back({100, 50, 219, 149, kOutline, 0});
  for (int i = 0; i < lineCount; ++i) v.lines.push_back({std::u32string(80, U'a' + char32_t(i)), 0xFFFFFF, 0, {}, {}});
  return v;
}

}  // namespace

TEST(TerminalCellView, EachPartInItsPlaceInEveryTerminalSize) {
  const struct { int columns, rows; } sizes[] = {{80, 25}, {120, 40}, {200, 60}, {80, 8}, {40, 12}, {3, 2}, {1, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    const int lines = 6;
    std::vector<Cell> cells(size_t(size.columns) * size_t(size.rows));
    machine::terminal::drawCellView(cells, size.columns, size.rows, testView(lines), [](int, int) { return 0u; });
    const auto layout = machine::terminal::cellViewLayout(size.columns, size.rows, lines);
    const auto at = [&](int column, int row) -> const Cell& {
      return cells[size_t(row) * size_t(size.columns) + size_t(column)];
    };
    EXPECT_EQ(at(layout.textLeft, 0).glyph, U'C');
    // The 80 columns of text are centred where there is room: 200 columns leave 60 on the left, 40
    // columns leave 0.
    EXPECT_EQ(layout.textLeft, std::max(0, (size.columns - 80) / 2));
    const auto& a = layout.picture;
    EXPECT_GE(a.top, 1);
    EXPECT_LE(a.top + a.height, layout.linesTop) << "the picture stays above the lines";
    EXPECT_GE(a.left, 0);
    EXPECT_LE(a.left + a.width, size.columns);
    int halfBlocks = 0, outlined = 0;
    for (const Cell& c : cells) {
      halfBlocks += c.glyph == kHalfBlock;
      outlined += c.glyph == kHalfBlock && (c.foreground == kOutline || c.background == kOutline);
    }
    // Equality proves two things at once: no caption or line covers a cell of the picture, and no
    // half block lands outside it.
    EXPECT_EQ(halfBlocks, a.width * a.height);
    if (a.width >= 8 && a.height >= 4) {
      EXPECT_GT(outlined, 0);
      // The outline's corners, scaled down to the cells, each on a line one pixel wide.
      const int c0 = 100 * a.width / 320, c1 = 219 * a.width / 320, h0 = 50 * 2 * a.height / 200;
      const Cell& corner = at(a.left + c0, a.top + h0 / 2);
      EXPECT_EQ(h0 % 2 == 0 ? corner.foreground : corner.background, kOutline);
      EXPECT_EQ(h0 % 2 == 0 ? at(a.left + c1, a.top + h0 / 2).foreground : at(a.left + c1, a.top + h0 / 2).background,
                kOutline);
    }
    // With 6 lines this needs 9 rows, so 80 x 8, 3 x 2 and 1 x 1 are left out. At 25 rows the
    // lines fill rows 19 to 24.
    if (size.rows >= lines + 3) {
      for (int i = 0; i < lines; ++i) EXPECT_EQ(at(layout.textLeft, size.rows - lines + i).glyph, U'a' + char32_t(i));
    }
  }
}

TEST(TerminalCellView, WithoutItsOwnPictureTheMachinesIsShown) {
  machine::CellView v = testView(2);
  v.picture.clear();
  v.outlines.clear();
  std::vector<Cell> cells(80 * 25);
  // The colour carries its own coordinates; y stays below 200 and fits the low 8 bits, so x and y
  // cannot mix.
  machine::terminal::drawCellView(cells, 80, 25, v, [](int x, int y) { return uint32_t(x << 8 | y); });
  const auto a = machine::terminal::cellViewLayout(80, 25, 2).picture;
  const Cell& last = cells[size_t(a.top + a.height - 1) * 80 + size_t(a.left + a.width - 1)];
  // The last cell samples two source rows. For 64 x 20 cells, x is 63 * 320 / 64 = 315, and y is
  // 190 for the upper half and 195 for the lower.
  EXPECT_EQ(last.foreground,
            uint32_t(((a.width - 1) * 320 / a.width) << 8 | (2 * a.height - 2) * 200 / (2 * a.height)));
  EXPECT_EQ(last.background,
            uint32_t(((a.width - 1) * 320 / a.width) << 8 | (2 * a.height - 1) * 200 / (2 * a.height)));
}
