#include "machine/backend/capture_shape.h"

#include <charconv>
#include <vector>

namespace machine {

namespace {
constexpr int kMinimumWidth = 320;
constexpr int kMaximumWidth = 6400;
constexpr int kTextMinimumWidth = 720;
}  // namespace

std::optional<CaptureShape> parseCaptureShape(const std::string& text, std::string& error) {
  if (text == "raw") return kRawCapture;
  if (text == "4:3") return kFourThreeCapture;
  int width = 0, height = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const auto across = std::from_chars(begin, end, width);
  const bool parsed = across.ec == std::errc() && across.ptr != end && *across.ptr == 'x' &&
                      std::from_chars(across.ptr + 1, end, height).ec == std::errc() &&
                      std::from_chars(across.ptr + 1, end, height).ptr == end;
  if (!parsed) {
    error = "'" + text + "' is not raw, 4:3 or WIDTHxHEIGHT";
    return std::nullopt;
  }
  if (width * 3 != height * 4 || width < kMinimumWidth || width > kMaximumWidth) {
    error = "'" + text + "' is not a 4:3 size from 320x240 to 6400x4800";
    return std::nullopt;
  }
  return CaptureShape{false, width, height};
}

PixelSize captureSize(const CaptureShape& shape, int sourceWidth, int sourceHeight) {
  if (shape.raw) return {sourceWidth, sourceHeight};
  const bool text = sourceWidth >= kTextMinimumWidth;
  int width = shape.width;
  if (width == 0) width = text ? 1440 : 1600;
  if (text && width < kTextMinimumWidth) width = kTextMinimumWidth;
  return {width, width * 3 / 4};
}

void scaleIndexed(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* out, int width, int height) {
  std::vector<int> column(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) column[size_t(x)] = int(int64_t(x) * sourceWidth / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + size_t(int64_t(y) * sourceHeight / height) * size_t(sourceWidth);
    uint8_t* row = out + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) row[x] = in[column[size_t(x)]];
  }
}

IndexedImage shapeImage(const IndexedImage& raw, const CaptureShape& shape) {
  const PixelSize size = captureSize(shape, raw.width, raw.height);
  if (shape.raw) return raw;
  IndexedImage image = raw;
  image.width = size.width;
  image.height = size.height;
  image.pixels.resize(size_t(size.width) * size_t(size.height));
  scaleIndexed(raw.pixels.data(), raw.width, raw.height, image.pixels.data(), size.width, size.height);
  image.pixelsPerUnitX = 1;
  image.pixelsPerUnitY = 1;
  return image;
}

}  // namespace machine
