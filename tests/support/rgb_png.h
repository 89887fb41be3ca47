// Any PNG read as 8-bit red, green, blue, for comparing pictures whatever their kind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue per pixel, row after row
};

// Fails the current test and returns an empty picture when the file is not a PNG.
RgbPng readRgbPng(const std::string& path);
