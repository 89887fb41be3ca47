/*
 * Judges whether a window capture is a scaled copy of a screen image. fourThreeArea finds where
 * the picture should lie, compareScaled classifies each captured pixel as bar or picture and
 * gathers the counts, and showsScaled turns those into a verdict. Blending between neighbouring
 * source pixels is accepted, other colours are not.
 */
#include "screen_match.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

std::string ScaledMatch::describe() const {
  std::ostringstream text;
  text << "area " << areaWidth << " x " << areaHeight << " at " << areaX << ", " << areaY << ": " << exact * 100
       << "% exact, " << outOfRange << " pixels out of range, " << litBarPixels << " lit pixels in the bars";
  return text.str();
}

void fourThreeArea(int width, int height, int& x, int& y, int& areaWidth, int& areaHeight) {
  // Cross-multiplied to compare the shapes in whole numbers. 1000 x 600 gives 3000 >= 2400, so the
  // height limits: an area of 800 x 600 at x 100. 500 x 700 gives 1500 < 2800, so the width
  // limits: 500 x 375 at y 162.
  if (width * 3 >= height * 4) {
    areaHeight = height;
    areaWidth = static_cast<int>(std::lround(height * 4.0 / 3.0));
  } else {
    areaWidth = width;
    areaHeight = static_cast<int>(std::lround(width * 3.0 / 4.0));
  }
  x = (width - areaWidth) / 2;
  y = (height - areaHeight) / 2;
}

ScaledMatch compareScaled(const RgbImage& window, const IndexedPng& screen) {
  ScaledMatch m;
  if (window.width <= 0 || screen.width <= 0) {
    // One counted pixel is enough for showsScaled to refuse an empty capture or screen.
    m.outOfRange = 1;
    return m;
  }
  fourThreeArea(window.width, window.height, m.areaX, m.areaY, m.areaWidth, m.areaHeight);
  // Per source pixel: its colour, and the lowest and highest of each component among it and its eight neighbours.
  const int sw = screen.width, sh = screen.height;
  std::vector<uint8_t> own(size_t(sw) * sh * 3), low(own.size()), high(own.size());
  auto colour = [&](int sx, int sy, int c) {
    // Neighbours beyond the border repeat the border pixel, so the 3 x 3 search stays inside the
    // image.
    sx = std::clamp(sx, 0, sw - 1);
    sy = std::clamp(sy, 0, sh - 1);
    return screen.palette[size_t(screen.pixels[size_t(sy) * sw + sx]) * 3 + c];
  };
  for (int sy = 0; sy < sh; ++sy)
    for (int sx = 0; sx < sw; ++sx)
      for (int c = 0; c < 3; ++c) {
        const size_t at = (size_t(sy) * sw + sx) * 3 + c;
        own[at] = colour(sx, sy, c);
        uint8_t lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            lo = std::min(lo, colour(sx + dx, sy + dy, c));
            hi = std::max(hi, colour(sx + dx, sy + dy, c));
          }
        low[at] = lo;
        high[at] = hi;
      }
  long exact = 0;
  long area = 0;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      const uint8_t* pixel = &window.rgb[(size_t(y) * window.width + x) * 3];
      const int ax = x - m.areaX;
      const int ay = y - m.areaY;
      const bool inside = ax >= 0 && ay >= 0 && ax < m.areaWidth && ay < m.areaHeight;
      if (!inside) {
        // One pixel of leeway where the area meets the bars, for its rounding.
        const bool edge = ax >= -1 && ay >= -1 && ax <= m.areaWidth && ay <= m.areaHeight;
        if (!edge && (pixel[0] | pixel[1] | pixel[2])) ++m.litBarPixels;
        continue;
      }
      ++area;
      // The source pixel under this one's centre.
      const int sx = std::min(sw - 1, int((ax + 0.5) * sw / m.areaWidth));
      // With 200 source rows over 480, row 1 gives 1.5 * 200 / 480 = 0.625, source row 0, and row
      // 2 gives 1.04, source row 1.
      const int sy = std::min(sh - 1, int((ay + 0.5) * sh / m.areaHeight));
      const size_t at = (size_t(sy) * sw + sx) * 3;
      bool same = true;
      bool inRange = true;
      for (int c = 0; c < 3; ++c) {
        same = same && pixel[c] == own[at + c];
        // One step of leeway for rounding: a range of 100 to 140 accepts 99 to 141. The sums are
        // ints, so 255 + 1 does not wrap.
        inRange = inRange && pixel[c] + 1 >= low[at + c] && pixel[c] <= high[at + c] + 1;
      }
      exact += same;
      m.outOfRange += !inRange;
    }
  m.exact = area ? double(exact) / double(area) : 0;
  return m;
}

// The range alone would let a blurred picture pass, since averages stay between their neighbours;
// the exact share rules that out.
bool showsScaled(const ScaledMatch& m) { return m.outOfRange == 0 && m.litBarPixels == 0 && m.exact >= 0.5; }
