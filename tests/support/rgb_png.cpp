#include "support/rgb_png.h"

#include <gtest/gtest.h>
#include <png.h>

RgbPng readRgbPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  RgbPng png;
  png.width = int(image.width), png.height = int(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
    return {};
  }
  return png;
}

bool writeRgbPng(const std::string& path, const RgbPng& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(png.width), image.height = png_uint_32(png.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, png.rgb.data(), 0, nullptr) != 0;
}
