// The shape of a capture (shots, F12, recordings): the raw screen (320 x 200, or the
// text screen's 720 x 400) with its pixel shape only noted in the file, or the picture
// at 4:3 as a monitor shows it, sharp and still indexed: every screen pixel becomes a
// whole block of output pixels (5 x 6 at 1600 x 1200; at other sizes the rows and
// columns are repeated evenly, some once more than others).
#pragma once
#include <optional>
#include <string>

#include "machine/backend/screen_image.h"

namespace machine {

struct CaptureShape {
  bool raw = true;
  int width = 0;  // 4:3 width; 0: the default size for the screen's mode
  int height = 0;
  bool operator==(const CaptureShape&) const = default;
};

constexpr CaptureShape kRawCapture{};
constexpr CaptureShape kFourThreeCapture{false, 0, 0};

// "raw", "4:3" (1600 x 1200 for mode 13h, 1440 x 1080 for text) or WIDTHxHEIGHT (4:3,
// 320 x 240 up to 6400 x 4800); nothing, with the reason, for anything else.
std::optional<CaptureShape> parseCaptureShape(const std::string& text, std::string& error);

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The output size for a screen of this size: the source itself when raw. A text screen
// is never narrower than its 720 columns of pixels (720 x 540), so that no column is lost.
PixelSize captureSize(const CaptureShape& shape, int sourceWidth, int sourceHeight);

// Output pixel (x, y) is source pixel (x * sw / w, y * sh / h).
void scaleIndexed(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* out, int width, int height);

// The image in the shape; the palette stays, the pixel shape becomes square when scaled.
IndexedImage shapeImage(const IndexedImage& raw, const CaptureShape& shape);

}  // namespace machine
