// A look (look.h) drawn on the CPU at a capture's size: what a window of that size
// shows in the look's 4:3 area, for shots and recordings.
#pragma once
#include "machine/backend/capture_shape.h"
#include "machine/backend/screen_image.h"
#include "machine/look/look.h"
#include "machine/look/rgb_picture.h"

namespace machine {

// The screen's indices through its palette.
RgbPicture rgbOf(const IndexedImage& image);

// Where square puts a screen of source pixels in an output: the largest whole multiple
// that fits (at least 1), centred; black around it.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};
Placement squarePlacement(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight);

// The size a capture in a look takes: the shape's, where raw stands for its 4:3 default.
PixelSize lookCaptureSize(const CaptureShape& shape, int sourceWidth, int sourceHeight);

// The screen in the look at width x height: sharp as the 4:3 capture (capture_shape.h),
// crt as crt_image.h, square as squarePlacement; raw is the screen itself.
RgbPicture lookPicture(Look look, const IndexedImage& screen, int width, int height);

}  // namespace machine
