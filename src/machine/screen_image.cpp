#include "machine/screen_image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/backend_interface.h"

extern const uint8_t consoleFont[256][16];

namespace machine {

void renderTextScreen(uint8_t* pixels) {
  const TextCell* cells = textCells();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell cell = cells[row * kTextColumns + column];
      const uint8_t foreground = cell.attribute & 0x0F;
      const uint8_t background = (cell.attribute >> 4) & 0x07;
      // Line-drawing characters repeat their eighth column into the ninth, as a VGA does.
      const bool lineDrawing = cell.character >= 0xC0 && cell.character <= 0xDF;
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = consoleFont[cell.character][y];
        uint8_t* out = pixels + (row * 16 + y) * kTextPixelWidth + column * 9;
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
        out[8] = lineDrawing && (bits & 1) ? foreground : background;
      }
    }
  }
}

IndexedImage captureScreen() {
  IndexedImage image;
  const uint8_t* colours = dac();
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) image.palette[i][c] = dacTo8Bit(colours[i * 3 + c]);
  if (videoMode() == kGraphicsMode) {
    image.width = 320;
    image.height = 200;
    image.pixels.assign(videoRam, videoRam + 64000);
    // 320 x 200 filling a 4:3 screen: each pixel is 5 wide for 6 high.
    image.pixelsPerUnitX = 6;
    image.pixelsPerUnitY = 5;
  } else {
    image.width = kTextPixelWidth;
    image.height = kTextPixelHeight;
    image.pixels.resize(size_t(kTextPixelWidth) * kTextPixelHeight);
    renderTextScreen(image.pixels.data());
    image.paletteSize = 16;
    // 720 x 400 filling a 4:3 screen: each pixel is 20 wide for 27 high.
    image.pixelsPerUnitX = 27;
    image.pixelsPerUnitY = 20;
  }
  return image;
}

bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot encode '" + path + "'";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < image.paletteSize; ++i)
    colours[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  png_set_PLTE(png, info, colours, image.paletteSize);
  png_set_pHYs(png, info, image.pixelsPerUnitX, image.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

bool writeScreenshot(const std::string& path, std::string& error) {
  if (!writeIndexedPng(path, captureScreen(), error)) return false;
  if (videoMode() == kGraphicsMode) return true;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  const std::string textPath = stem + ".txt";
  FILE* file = std::fopen(textPath.c_str(), "w");
  const std::string lines = textScreenLines();
  bool written = file && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
  if (file && std::fclose(file) != 0) written = false;
  if (!written) {
    error = "cannot write '" + textPath + "'";
    return false;
  }
  return true;
}

}  // namespace machine
