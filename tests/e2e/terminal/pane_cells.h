// What `tmux capture-pane -e -p` printed, read back into cells: each cell's character
// and its 24-bit colours, as the escape codes before it set them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PaneCell {
  char32_t glyph = ' ';
  uint32_t foreground = kDefault, background = kDefault;  // 0xRRGGBB, or kDefault
  static constexpr uint32_t kDefault = 0xFFFFFFFF;
};

using PaneRow = std::vector<PaneCell>;

// One row a line, as long as the line was (tmux leaves trailing blanks out).
std::vector<PaneRow> readPaneCells(const std::string& capture);

// The row's characters as UTF-8.
std::string rowText(const PaneRow& row);
