#include "machine/look/look_image.h"

#include <algorithm>

#include "machine/look/crt_glow.h"
#include "machine/look/crt_image.h"

namespace machine {

RgbPicture rgbOf(const IndexedImage& image) {
  RgbPicture picture{image.width, image.height, std::vector<uint32_t>(image.pixels.size())};
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* c = image.palette[image.pixels[i]];
    picture.rgb[i] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  }
  return picture;
}

Placement squarePlacement(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight) {
  const int scale = std::max(1, std::min(outputWidth / sourceWidth, outputHeight / sourceHeight));
  const int width = sourceWidth * scale, height = sourceHeight * scale;
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

PixelSize lookCaptureSize(const CaptureShape& shape, int sourceWidth, int sourceHeight) {
  return captureSize(shape.raw ? kFourThreeCapture : shape, sourceWidth, sourceHeight);
}

RgbPicture lookPicture(Look look, const IndexedImage& screen, int width, int height) {
  switch (look) {
    case Look::Raw:
      return rgbOf(screen);
    case Look::Sharp: {
      IndexedImage scaled = screen;
      scaled.width = width;
      scaled.height = height;
      scaled.pixels.resize(size_t(width) * size_t(height));
      scaleIndexed(screen.pixels.data(), screen.width, screen.height, scaled.pixels.data(), width, height);
      return rgbOf(scaled);
    }
    case Look::Crt: {
      const RgbPicture source = rgbOf(screen);
      return renderCrt(source, crtGlow(source), width, height);
    }
    case Look::Square:
      break;
  }
  RgbPicture out{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
  const Placement at = squarePlacement(width, height, screen.width, screen.height);
  const int scale = at.width / screen.width;
  for (int y = std::max(0, at.y); y < std::min(height, at.y + at.height); ++y)
    for (int x = std::max(0, at.x); x < std::min(width, at.x + at.width); ++x) {
      const uint8_t* c = screen.palette[screen.pixels[size_t((y - at.y) / scale) * size_t(screen.width) + size_t((x - at.x) / scale)]];
      out.rgb[size_t(y) * size_t(width) + size_t(x)] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
  return out;
}

}  // namespace machine
