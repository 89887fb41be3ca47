// RGB PNG files for the tests: any PNG read as 8-bit red, green, blue (the X-ray's views,
// screenshots of a window, the looks), and written back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue per pixel, row after row
};

// Reads any PNG as 8-bit RGB; fails the current test and returns an empty image otherwise.
RgbPng readRgbPng(const std::string& path);
// Writes 8-bit RGB; false when it cannot.
bool writeRgbPng(const std::string& path, const RgbPng& image);
