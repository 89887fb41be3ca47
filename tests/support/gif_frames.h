// Reading an animated GIF back, image by image, as a viewer shows it: each image drawn
// over the ones before (leaving transparent pixels), so that after every image the
// whole screen's indices and colours are known.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  bool localTable = false;
  std::array<uint8_t, 768> table{};  // the colour table in force for this image
  int delay = 0;                     // centiseconds
  int transparent = -1;
  int disposal = 0;
};

struct GifFrames {
  int width = 0, height = 0;
  int aspectByte = -1;
  bool loops = false;  // a Netscape loop extension before the first image
  std::vector<GifImage> images;
  std::vector<std::vector<uint8_t>> indices;  // the whole screen after each image
  std::vector<std::vector<uint8_t>> colours;  // red, green, blue per pixel after each image
};

// Fails the current test and returns what was read when the file does not decode.
GifFrames readGifFrames(const std::string& path);

// The same without keeping every screen: `each` sees the screen after every image, and
// the result holds no indices or colours.
using GifScreenVisitor = std::function<void(const GifImage& image, const std::vector<uint8_t>& indices,
                                            const std::vector<uint8_t>& colours)>;
GifFrames readGifFrames(const std::string& path, const GifScreenVisitor& each);
