#include "support/rgb_png.h"

#include <gtest/gtest.h>
#include <png.h>

RgbPng readRgbPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPng picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    picture.rgb.clear();
    return picture;
  }
  picture.width = int(image.width);
  picture.height = int(image.height);
  return picture;
}
