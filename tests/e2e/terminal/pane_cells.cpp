#include "pane_cells.h"

#include <sstream>

namespace {

// The parameters of one SGR sequence: 0 (reset), 39 / 49 (default colours), 38;2;r;g;b
// and 48;2;r;g;b; others (bold and the like) change no colour.
void applySgr(const std::string& parameters, uint32_t& foreground, uint32_t& background) {
  std::vector<int> p;
  std::istringstream in(parameters);
  for (std::string item; std::getline(in, item, ';');) p.push_back(item.empty() ? 0 : std::stoi(item));
  if (p.empty()) p.push_back(0);
  for (size_t k = 0; k < p.size(); ++k) {
    if (p[k] == 0)
      foreground = background = PaneCell::kDefault;
    else if (p[k] == 39)
      foreground = PaneCell::kDefault;
    else if (p[k] == 49)
      background = PaneCell::kDefault;
    else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      const uint32_t rgb = uint32_t(p[k + 2]) << 16 | uint32_t(p[k + 3]) << 8 | uint32_t(p[k + 4]);
      (p[k] == 38 ? foreground : background) = rgb;
      k += 4;
    } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      k += 2;  // a 256-colour index: not what the program sends
    }
  }
}

}  // namespace

std::vector<PaneRow> readPaneCells(const std::string& capture) {
  std::vector<PaneRow> rows(1);
  uint32_t foreground = PaneCell::kDefault, background = PaneCell::kDefault;
  for (size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm')
        applySgr(capture.substr(i + 2, end - i - 2), foreground, background);
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    // One UTF-8 character.
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t glyph = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + size_t(k) < capture.size(); ++k)
      glyph = glyph << 6 | (static_cast<unsigned char>(capture[i + size_t(k)]) & 0x3F);
    rows.back().push_back({glyph, foreground, background});
    i += size_t(length);
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string rowText(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row) {
    const char32_t g = cell.glyph;
    if (g < 0x80) {
      text += char(g);
    } else if (g < 0x800) {
      text += char(0xC0 | (g >> 6)), text += char(0x80 | (g & 0x3F));
    } else {
      text += char(0xE0 | (g >> 12)), text += char(0x80 | ((g >> 6) & 0x3F)), text += char(0x80 | (g & 0x3F));
    }
  }
  return text;
}
