// A picture of 0xRRGGBB pixels, row after row, top first.
#pragma once
#include <cstdint>
#include <vector>

namespace machine {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
};

inline float channel(uint32_t rgb, int c) { return float((rgb >> (16 - 8 * c)) & 0xFF) / 255.0f; }

}  // namespace machine
