/*
 * Builds the whole screen as cells and sends the terminal just the difference from what it last
 * got. update asks wanted for the cells, which layers picture, text, notice and panel so that
 * later ones cover earlier ones, then compares them with shown_ and emits escape codes for those
 * that changed. shown_, the size and the cursor's place carry over between calls, so each returned
 * string must be written, in order, or the terminal and shown_ drift apart.
 */
#include "machine/terminal/terminal_picture.h"

#include <algorithm>
#include <string>

#include "machine/backend/screen_image.h"
#include "machine/backend/seen_screen.h"
#include "machine/pc/backend_interface.h"
#include "machine/terminal/terminal_view.h"

namespace machine::terminal {
namespace {

uint32_t dacColour(uint8_t index) {
  const uint8_t* d = dac() + index * 3;
  return uint32_t(dacTo8Bit(d[0])) << 16 | uint32_t(dacTo8Bit(d[1])) << 8 | dacTo8Bit(d[2]);
}

void appendColour(std::string& out, bool foreground, uint32_t rgb) {
  out += foreground ? "\x1b[38;2;" : "\x1b[48;2;";
  out += std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF) + 'm';
}

}  // namespace

namespace {

constexpr uint32_t kPanelBackground = 0x101830;
constexpr uint32_t kPanelForeground = 0xF0F0F0;

// The panel's box over the cells, one cell of margin inside and outside.
void drawPanel(std::vector<TerminalPicture::Cell>& cells, int columns, int rows, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  // The box starts one cell in from the top left, so its size is capped one short of the
  // terminal's. A longest line of 10 gives 12 columns, 1 to 12; text that does not fit is cut.
  const int width = std::min(columns - 1, int(longest) + 2);
  const int height = std::min(rows - 1, int(lines.size()) + 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto& cell = cells[size_t(y + 1) * columns + x + 1];
      // At y or x 0 these wrap to a huge value; inText tests y and x first, so lines is not
      // indexed with it.
      const size_t line = size_t(y - 1), at = size_t(x - 1);
      const bool inText = y >= 1 && line < lines.size() && x >= 1 && at < lines[line].size();
      const unsigned char c = inText ? static_cast<unsigned char>(lines[line][at]) : ' ';
      cell.glyph = c >= 32 && c < 127 ? c : ' ';
      cell.foreground = kPanelForeground;
      cell.background = kPanelBackground;
    }
  }
}

// A terminal smaller than the 80 x 25 text screen shows only part of it: its last row
// says so, in the panel's colours, for as long as the text is cut.
void drawCutNotice(std::vector<TerminalPicture::Cell>& cells, int columns, int rows) {
  if ((columns >= kTextColumns && rows >= kTextRows) || columns <= 0 || rows <= 0) return;
  const std::string notice = "lumivo: this terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
                             "; the text screen is 80 x 25 and is cut: enlarge the terminal to see it whole";
  for (int x = 0; x < columns; ++x) {
    auto& cell = cells[size_t(rows - 1) * columns + x];
    cell.glyph = size_t(x) < notice.size() ? static_cast<uint8_t>(notice[size_t(x)]) : ' ';
    cell.foreground = kPanelForeground;
    cell.background = kPanelBackground;
  }
}

}  // namespace

std::vector<TerminalPicture::Cell> TerminalPicture::wanted(int columns, int rows,
                                                           const std::vector<std::string>& panel) const {
  std::vector<Cell> cells(size_t(columns) * rows);
  const bool graphics = videoMode() == kGraphicsMode;
  if (graphics) {
    const auto screen = [](int x, int y) { return dacColour(videoRam[y * 320 + x]); };
    const HostView& view = hostView();
    if (view.cells)
      drawCellView(cells, columns, rows, *view.cells, screen);
    else
      drawHalfBlocks(cells, columns, pictureArea(columns, rows), 320, 200, screen);
    // Without text over the picture the text layer is skipped, and the cut notice with it, since
    // that speaks of the text screen alone.
    if (!textOverPicture()) {
      drawPanel(cells, columns, rows, panel);
      return cells;
    }
  }
  const TextCell* text = textCells();
  for (int row = 0; row < std::min(rows, kTextRows); ++row) {
    for (int column = 0; column < std::min(columns, kTextColumns); ++column) {
      if (graphics && !textCellCovers(row, column)) continue;
      const TextCell t = text[row * kTextColumns + column];
      Cell& cell = cells[size_t(row) * columns + column];
      cell.glyph = t.character >= 32 && t.character < 127 ? t.character : ' ';
      // In graphics mode the DAC colours the picture's pixels, so text over it takes its colours
      // from textColourRgb instead.
      cell.foreground = graphics ? textColourRgb(t.attribute & 0x0F) : dacColour(t.attribute & 0x0F);
      // The background has three bits and the attribute's top bit is dropped: 0x9E gives
      // background 1 and foreground 14.
      cell.background = graphics ? textColourRgb((t.attribute >> 4) & 0x07) : dacColour((t.attribute >> 4) & 0x07);
    }
  }
  drawCutNotice(cells, columns, rows);
  drawPanel(cells, columns, rows, panel);
  return cells;
}

std::string TerminalPicture::update(int columns, int rows) {
  std::string out;
  if (columns != columns_ || rows != rows_ || shown_.empty()) {
    columns_ = columns;
    rows_ = rows;
    shown_.assign(size_t(columns) * rows, Cell{1, 1, 1});  // matches nothing: every cell is sent
    out += "\x1b[0m\x1b[2J";
  }
  const std::vector<std::string> panel = hostPanelLines();
  const std::vector<Cell> cells = wanted(columns, rows, panel);
  // Where the terminal's cursor stands after the last glyph sent, so a run of neighbouring changed
  // cells in a row needs one positioning; -1 forces a new one.
  int cursor = -1;
  // No 24-bit colour equals this, so the first changed cell sends both its colours; later ones
  // send a colour just when it differs.
  uint32_t foreground = UINT32_MAX, background = UINT32_MAX;
  for (int i = 0; i < columns * rows; ++i) {
    if (cells[i] == shown_[i]) continue;
    // The sequence counts rows and columns from 1: at 80 columns, cell 165 is row 3, column 6.
    if (i != cursor) out += "\x1b[" + std::to_string(i / columns + 1) + ';' + std::to_string(i % columns + 1) + 'H';
    const Cell& c = cells[i];
    if (c.foreground != foreground) appendColour(out, true, foreground = c.foreground);
    if (c.background != background) appendColour(out, false, background = c.background);
    appendUtf8(out, c.glyph);
    cursor = i + 1;
    // The last column may not move the cursor on; place it again on the next row.
    if (cursor % columns == 0) cursor = -1;
  }
  shown_ = cells;
  if (!out.empty()) out += "\x1b[0m";
  // In text mode the terminal's own cursor, which blinks as a PC's does, stands at the text cursor.
  const bool cursorShown = videoMode() == kTextMode && panel.empty() && cursorRow() < rows && cursorColumn() < columns;
  const int cursorAt = cursorShown ? cursorRow() * columns + cursorColumn() : -1;
  if (!out.empty() && cursorShownAt_ >= 0) {  // hidden while the cells are written
    out = "\x1b[?25l" + out;
    cursorShownAt_ = -1;
  }
  // If cells were written, cursorShownAt_ is -1 here, so a visible cursor is placed again even
  // where it did not move. With no cell and no cursor change the result stays empty.
  if (cursorAt != cursorShownAt_) {
    if (cursorShown)
      out += "\x1b[" + std::to_string(cursorRow() + 1) + ';' + std::to_string(cursorColumn() + 1) + "H\x1b[?25h";
    else
      out += "\x1b[?25l";
    cursorShownAt_ = cursorAt;
  }
  return out;
}

}  // namespace machine::terminal
