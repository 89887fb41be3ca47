// The beam lines of the crt look, measured in a picture: each row's mean brightness,
// taken by where the row falls against the 400 lines down the area: rows whose middle is
// near a line's centre, and rows near the gap between two lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScanlinePattern {
  double beamRows = 0;  // mean brightness (0..255) of the rows at a line's centre
  double gapRows = 0;   // of the rows between two lines
  std::string describe() const;
};

// rgb: width x height pixels of red, green, blue; the area is the rows [top, top + areaHeight).
ScanlinePattern scanlinePattern(const std::vector<uint8_t>& rgb, int width, int height, int top, int areaHeight,
                                int lines = 400);
