#include "image_import.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "make_assets/asset_format.h"
#include "model_files.h"

namespace lumivo_import {

namespace {

using Colour = std::array<uint8_t, 3>;  // on the 6-bit DAC scale

uint8_t toDac(uint8_t c) { return static_cast<uint8_t>((c * 63 + 127) / 255); }

struct Box {
  std::vector<Colour> colours;  // one entry a pixel
  int axis = 0;
  int range = 0;
};

void measure(Box& box) {
  box.range = -1;
  for (int axis = 0; axis < 3; ++axis) {
    int low = 255, high = 0;
    for (const Colour& c : box.colours) low = std::min<int>(low, c[axis]), high = std::max<int>(high, c[axis]);
    if (high - low > box.range) box.range = high - low, box.axis = axis;
  }
}

// Median cut: split the box of the widest colour range at its median until there are
// `count` boxes (or nothing left to split); each box gives its mean colour.
std::vector<Colour> medianCut(const std::vector<Colour>& pixels, size_t count) {
  std::vector<Box> boxes(1);
  boxes[0].colours = pixels;
  measure(boxes[0]);
  while (boxes.size() < count) {
    size_t widest = 0;
    for (size_t k = 1; k < boxes.size(); ++k) {
      if (boxes[k].range > boxes[widest].range) widest = k;
    }
    Box& box = boxes[widest];
    if (box.range <= 0) break;
    const int axis = box.axis;
    std::stable_sort(box.colours.begin(), box.colours.end(),
                     [axis](const Colour& a, const Colour& b) { return a[axis] < b[axis]; });
    // split between two different values near the median
    size_t middle = box.colours.size() / 2;
    while (middle > 0 && box.colours[middle - 1][axis] == box.colours[middle][axis]) --middle;
    if (middle == 0) {
      middle = box.colours.size() / 2;
      while (middle < box.colours.size() && box.colours[middle - 1][axis] == box.colours[middle][axis]) ++middle;
    }
    Box upper;
    upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(middle), box.colours.end());
    box.colours.resize(middle);
    measure(box);
    measure(upper);
    boxes.push_back(std::move(upper));
  }
  std::vector<Colour> palette;
  for (const Box& box : boxes) {
    std::array<size_t, 3> sum{0, 0, 0};
    for (const Colour& c : box.colours) {
      for (int a = 0; a < 3; ++a) sum[a] += c[a];
    }
    const size_t n = box.colours.size();
    palette.push_back({static_cast<uint8_t>((sum[0] + n / 2) / n), static_cast<uint8_t>((sum[1] + n / 2) / n),
                       static_cast<uint8_t>((sum[2] + n / 2) / n)});
  }
  return palette;
}

uint8_t nearest(const std::vector<Colour>& palette, const Colour& c) {
  int best = 1 << 30;
  size_t index = 0;
  for (size_t k = 0; k < palette.size(); ++k) {
    int d = 0;
    for (int a = 0; a < 3; ++a) d += (palette[k][a] - c[a]) * (palette[k][a] - c[a]);
    if (d < best) best = d, index = k;
  }
  return static_cast<uint8_t>(index);
}

}  // namespace

namespace {

bool tooLarge(const std::string& name, int width, int height, std::string& error) {
  if (uint64_t(width) * uint64_t(height) <= kMaxImagePixels) return false;
  error = name + ": " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels, more than the 64 megapixels an image may have";
  return true;
}

bool decoded(const std::string& name, unsigned char* pixels, int width, int height, RgbImage& image,
             std::string& error) {
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    error = name + ": cannot read it as an image (PNG or JPEG)" + (reason ? std::string(" (") + reason + ")" : "");
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgb.assign(pixels, pixels + size_t(width) * size_t(height) * 3);
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool loadImage(const std::string& path, RgbImage& image, std::string& error) {
  std::string why;
  const int fd = openRegularFile(path, kMaxImageFileBytes, why);
  FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!file) {
    if (fd >= 0) ::close(fd);
    error = path + ": " + (fd < 0 ? why : "cannot be opened");
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // the size comes from the header, before any pixel is decoded
  const bool known = stbi_info_from_file(file, &width, &height, &channels) != 0;
  if (known && tooLarge(path, width, height, error)) {
    std::fclose(file);
    return false;
  }
  unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 3);
  std::fclose(file);
  return decoded(path, pixels, width, height, image, error);
}

bool loadImage(const std::string& name, const std::vector<unsigned char>& bytes, RgbImage& image,
               std::string& error) {
  if (bytes.size() > size_t(INT32_MAX)) {
    error = name + ": an embedded image of more than 2 GB";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  const int size = static_cast<int>(bytes.size());
  if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) &&
      tooLarge(name, width, height, error)) {
    return false;
  }
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 3);
  return decoded(name, pixels, width, height, image, error);
}

bool loadModelTexture(const ModelTexture& texture, RgbImage& image, std::string& error) {
  if (!texture.refused.empty()) {
    error = texture.refused;
    return false;
  }
  if (!texture.path.empty()) return loadImage(texture.path, image, error);
  if (!texture.encoded.empty()) return loadImage(texture.name, texture.encoded, image, error);
  if (tooLarge(texture.name, texture.rawWidth, texture.rawHeight, error)) return false;
  image = {texture.rawWidth, texture.rawHeight, texture.rawRgb};
  return true;
}

RgbImage resized(const RgbImage& image, int width, int height) {
  RgbImage out;
  out.width = width;
  out.height = height;
  out.rgb.resize(size_t(width) * size_t(height) * 3);
  if (image.width == width && image.height == height) {
    out.rgb = image.rgb;
  } else if (image.width <= width && image.height <= height) {
    // enlarging: nearest pixel, which keeps small pictures crisp and their colours exact
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t from = (size_t(y) * image.height / height * image.width + size_t(x) * image.width / width) * 3;
        std::copy_n(&image.rgb[from], 3, &out.rgb[(size_t(y) * width + x) * 3]);
      }
    }
  } else {
    stbir_resize_uint8(image.rgb.data(), image.width, image.height, 0, out.rgb.data(), width, height, 0, 3);
  }
  return out;
}

std::vector<uint8_t> greyLevels(const RgbImage& image) {
  std::vector<uint8_t> grey(size_t(image.width) * size_t(image.height));
  for (size_t k = 0; k < grey.size(); ++k) {
    const uint8_t* p = &image.rgb[3 * k];
    grey[k] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
  return grey;
}

void quantiseTexture(const RgbImage& image, std::vector<uint8_t>& texture, std::vector<uint8_t>& palette) {
  const RgbImage square = resized(image, assetkit::kMapSide, assetkit::kMapSide);
  std::vector<Colour> pixels(assetkit::kMapBytes);
  for (size_t k = 0; k < pixels.size(); ++k) {
    pixels[k] = {toDac(square.rgb[3 * k]), toDac(square.rgb[3 * k + 1]), toDac(square.rgb[3 * k + 2])};
  }
  // few colours: keep them exactly, in the order they first appear
  std::vector<Colour> colours;
  std::map<Colour, uint8_t> seen;
  for (const Colour& c : pixels) {
    if (seen.size() > size_t(assetkit::kTextureColours)) break;
    if (seen.emplace(c, static_cast<uint8_t>(colours.size())).second) colours.push_back(c);
  }
  if (colours.size() > size_t(assetkit::kTextureColours)) colours = medianCut(pixels, assetkit::kTextureColours);
  texture.resize(pixels.size());
  for (size_t k = 0; k < pixels.size(); ++k) texture[k] = nearest(colours, pixels[k]);
  palette.assign(assetkit::kPaletteBytes, 0);  // unused entries black
  for (size_t k = 0; k < colours.size(); ++k) {
    for (int a = 0; a < 3; ++a) palette[3 * k + a] = colours[k][a];
  }
}

std::vector<uint8_t> reflectionFromPicture(const RgbImage& image) {
  const std::vector<uint8_t> grey = greyLevels(resized(image, assetkit::kMapSide, assetkit::kMapSide));
  std::vector<uint8_t> map(assetkit::kMapBytes);
  for (int row = 0; row < assetkit::kMapSide; ++row) {
    for (int column = 0; column < assetkit::kMapSide; ++column) {
      map[row * assetkit::kMapSide + column] = grey[column * assetkit::kMapSide + row];
    }
  }
  return map;
}

}  // namespace lumivo_import
