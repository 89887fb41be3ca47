// The screen as a person would see it, as an indexed image: mode 13h is video
// memory through the DAC; text mode is the 80 x 25 cells drawn with the console font.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/look/look.h"

namespace machine {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height palette indices
  uint8_t palette[256][3] = {};  // 8-bit red, green, blue
  int paletteSize = 256;
  // Pixel shape on a 4:3 monitor: pixels per unit across and down.
  uint32_t pixelsPerUnitX = 1;
  uint32_t pixelsPerUnitY = 1;
};

constexpr int kTextPixelWidth = 720;  // 80 cells of 9 x 16
constexpr int kTextPixelHeight = 400;

// A 6-bit DAC component on the 8-bit scale.
inline uint8_t dacTo8Bit(uint8_t c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

IndexedImage captureScreen();
void renderTextScreen(uint8_t* pixels);  // 720 x 400 colour indices 0..15

// Writes an 8-bit indexed PNG; on failure returns false and says why.
bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error);
// The same into an open file, which it closes; path names it in the message.
bool writeIndexedPngTo(std::FILE* file, const std::string& path, const IndexedImage& image, std::string& error);
// Writes width x height 0xRRGGBB pixels as an RGB PNG; on failure returns false and says why.
bool writeRgbPng(const std::string& path, int width, int height, const uint32_t* rgb, std::string& error);
// The same into an open file, which it closes; path names it in the message.
bool writeRgbPngTo(std::FILE* file, const std::string& path, int width, int height, const uint32_t* rgb,
                   std::string& error);

struct CaptureShape;

// The screen to FILE in this shape (capture_shape.h) and look (look.h: raw is the indexed
// screen in the shape; any other look an RGB picture at the shape's size, 4:3 by default);
// in text mode also the 25 lines of text to FILE with its extension replaced by .txt.
bool writeScreenshotAs(const std::string& path, const CaptureShape& shape, std::string& error,
                       Look look = Look::Raw);
// The same into a picture file already open, which it closes; in text mode the text then
// goes to the file openText makes for FILE.txt. path names the picture.
using TextOpener = std::FILE* (*)(const std::string& path);
bool writeScreenshotTo(std::FILE* png, const std::string& path, TextOpener openText, const CaptureShape& shape,
                       std::string& error, Look look = Look::Raw);
// FILE with its extension replaced by .txt.
std::string textPathOf(const std::string& path);
// The same in the shape of the script's `shot`.
bool writeScreenshot(const std::string& path, std::string& error);

// The shape and look of the script's `shot` (raw unless the host sets others).
void setShotShape(const CaptureShape& shape);
const CaptureShape& shotShape();
void setShotLook(Look look);
Look shotLook();

}  // namespace machine
