#include "support/scanlines.h"

#include <cmath>
#include <cstdio>

std::string ScanlinePattern::describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "rows at the lines %.1f, between them %.1f (%.0f%%)", beamRows, gapRows,
                beamRows > 0 ? 100.0 * gapRows / beamRows : 0.0);
  return text;
}

ScanlinePattern scanlinePattern(const std::vector<uint8_t>& rgb, int width, int height, int top, int areaHeight,
                                int lines) {
  double beam = 0, gap = 0;
  int beamCount = 0, gapCount = 0;
  for (int y = top; y < top + areaHeight && y < height; ++y) {
    double sum = 0;
    for (size_t i = size_t(y) * size_t(width) * 3; i < size_t(y + 1) * size_t(width) * 3; ++i) sum += rgb[i];
    const double mean = sum / (3.0 * width);
    const double line = (y - top + 0.5) * lines / areaHeight;
    const double fromCentre = std::abs(line - std::floor(line) - 0.5);
    if (fromCentre < 0.2) beam += mean, ++beamCount;
    if (fromCentre > 0.35) gap += mean, ++gapCount;
  }
  return {beamCount ? beam / beamCount : 0, gapCount ? gap / gapCount : 0};
}
