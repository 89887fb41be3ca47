// The screen written as an indexed PNG (libpng), and the text beside a text-mode shot.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/backend/capture_shape.h"
#include "machine/backend/screen_image.h"
#include "machine/look/look_image.h"
#include "machine/pc/backend_interface.h"

namespace machine {

bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return writeIndexedPngTo(file, path, image, error);
}

namespace {

// Encodes one PNG of 8-bit samples onto file and closes it: header(png, info) sets the
// chunks after the image header, row(y) gives each row's bytes.
template <class Header, class Row>
bool encodePng(std::FILE* file, const std::string& path, int width, int height, int colourType, const Header& header,
               const Row& row, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot encode '" + path + "'";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  header(png, info);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool writeIndexedPngTo(std::FILE* file, const std::string& path, const IndexedImage& image, std::string& error) {
  png_color colours[256];
  for (int i = 0; i < image.paletteSize; ++i)
    colours[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  return encodePng(
      file, path, image.width, image.height, PNG_COLOR_TYPE_PALETTE,
      [&](png_structp png, png_infop info) {
        png_set_PLTE(png, info, colours, image.paletteSize);
        png_set_pHYs(png, info, image.pixelsPerUnitX, image.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
      },
      [&](int y) { return const_cast<png_bytep>(image.pixels.data() + size_t(y) * size_t(image.width)); }, error);
}

bool writeRgbPng(const std::string& path, int width, int height, const uint32_t* rgb, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return writeRgbPngTo(file, path, width, height, rgb, error);
}

bool writeRgbPngTo(std::FILE* file, const std::string& path, int width, int height, const uint32_t* rgb,
                   std::string& error) {
  std::vector<uint8_t> bytes(size_t(width) * 3);
  return encodePng(
      file, path, width, height, PNG_COLOR_TYPE_RGB, [](png_structp, png_infop) {},
      [&](int y) {
        const uint32_t* in = rgb + size_t(y) * size_t(width);
        for (size_t x = 0; x < size_t(width); ++x)
          bytes[3 * x] = uint8_t(in[x] >> 16), bytes[3 * x + 1] = uint8_t(in[x] >> 8), bytes[3 * x + 2] = uint8_t(in[x]);
        return bytes.data();
      },
      error);
}

bool writeScreenshot(const std::string& path, std::string& error) {
  return writeScreenshotAs(path, shotShape(), error, shotLook());
}

bool writeScreenshotAs(const std::string& path, const CaptureShape& shape, std::string& error, Look look) {
  FILE* png = std::fopen(path.c_str(), "wb");
  if (!png) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return writeScreenshotTo(png, path, [](const std::string& text) { return std::fopen(text.c_str(), "w"); }, shape,
                           error, look);
}

std::string textPathOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + ".txt";
}

bool writeScreenshotTo(std::FILE* png, const std::string& path, TextOpener openText, const CaptureShape& shape,
                       std::string& error, Look look) {
  const IndexedImage screen = captureScreen();
  if (look == Look::Raw) {
    if (!writeIndexedPngTo(png, path, shapeImage(screen, shape), error)) return false;
  } else {
    const PixelSize size = lookCaptureSize(shape, screen.width, screen.height);
    const RgbPicture picture = lookPicture(look, screen, size.width, size.height);
    if (!writeRgbPngTo(png, path, picture.width, picture.height, picture.rgb.data(), error)) return false;
  }
  if (videoMode() == kGraphicsMode) return true;
  // The text only once the picture is whole: a .txt beside it says the shot is complete.
  const std::string textPath = textPathOf(path);
  std::FILE* text = openText(textPath);
  if (!text) {
    error = "cannot write '" + textPath + "': " + std::strerror(errno);
    return false;
  }
  const std::string lines = textScreenLines();
  bool written = std::fwrite(lines.data(), 1, lines.size(), text) == lines.size();
  if (std::fclose(text) != 0) written = false;
  if (!written) {
    error = "cannot write '" + textPath + "'";
    return false;
  }
  return true;
}

}  // namespace machine
