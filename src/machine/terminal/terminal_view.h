// A host's view of cells (seen_screen.h: CellView, an X-ray view) laid out in a terminal:
// the caption on the first row, the lines at the bottom, both in a block at most 80
// columns wide and centred, and the picture as large as the rows between allow.
#pragma once
#include <functional>
#include <vector>

#include "machine/backend/seen_screen.h"
#include "machine/terminal/terminal_cells.h"

namespace machine::terminal {

struct CellViewLayout {
  int textLeft = 0;  // the caption's and the lines' first column
  Area picture{};
  int linesTop = 0;
};

CellViewLayout cellViewLayout(int columns, int rows, int lineCount);

// The view over the cells; machinePicture gives the screen's own pixels where the view has no picture.
void drawCellView(std::vector<Cell>& cells, int columns, int rows, const CellView& view,
                  const std::function<uint32_t(int x, int y)>& machinePicture);

}  // namespace machine::terminal
