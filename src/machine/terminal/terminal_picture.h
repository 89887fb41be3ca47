// What a person sees of the machine (seen_screen.h) drawn on a colour terminal. Mode
// 13h becomes a 4:3 area of half-block characters, two pixels per cell (upper and
// lower), in 24-bit colour; text mode becomes the 80 x 25 cells themselves, with the
// terminal's own cursor at the text cursor; text printed in mode 13h covers the
// picture row by row, and the host's panel is a box at the top left. A host's view of
// cells (an X-ray view) takes the picture's place in mode 13h. Only cells that changed
// are sent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/terminal/terminal_cells.h"

namespace machine::terminal {

class TerminalPicture {
 public:
  using Cell = terminal::Cell;
  // The escape codes that turn what the terminal shows into the machine's screen now.
  std::string update(int columns, int rows);
  // Forget what the terminal shows (after a resize or when it was cleared).
  void invalidate() { shown_.clear(); }

 private:
  std::vector<Cell> wanted(int columns, int rows, const std::vector<std::string>& panel) const;

  std::vector<Cell> shown_;
  int columns_ = 0;
  int rows_ = 0;
  int cursorShownAt_ = -1;  // the cell the terminal's cursor is shown in; -1 hidden
};

}  // namespace machine::terminal
