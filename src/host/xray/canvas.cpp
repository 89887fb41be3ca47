#include "host/xray/canvas.h"

#include <cstdlib>

// The console font the machine compiles in (8 x 16, one byte a row).
extern const uint8_t consoleFont[256][16];

namespace host {

void Canvas::fill(int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) plot(i, j, colour);
}

void Canvas::outline(int x, int y, int w, int h, uint32_t colour) {
  fill(x, y, w, 1, colour), fill(x, y + h - 1, w, 1, colour);
  fill(x, y, 1, h, colour), fill(x + w - 1, y, 1, h, colour);
}

void Canvas::line(int x0, int y0, int x1, int y1, uint32_t colour) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // A line far off the canvas is cut short rather than walked pixel by pixel.
  if (dx > 8 * (width + height) || -dy > 8 * (width + height)) return;
  for (int err = dx + dy;;) {
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

int Canvas::text(int x, int y, const std::string& s, uint32_t colour, int scale) {
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = uint8_t(s[i]);
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        if (consoleFont[c][row] & (0x80 >> column))
          fill(x + int(i) * 8 * scale + column * scale, y + row * scale, scale, scale, colour);
  }
  return int(s.size()) * 8 * scale;
}

}  // namespace host
