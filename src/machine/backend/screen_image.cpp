#include "machine/backend/screen_image.h"

#include "machine/backend/capture_shape.h"
#include "machine/pc/backend_interface.h"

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

namespace {
CaptureShape& shotShapeSetting() {
  static CaptureShape shape = kRawCapture;
  return shape;
}
Look& shotLookSetting() {
  static Look look = Look::Raw;
  return look;
}
}  // namespace

void setShotShape(const CaptureShape& shape) { shotShapeSetting() = shape; }
const CaptureShape& shotShape() { return shotShapeSetting(); }
void setShotLook(Look look) { shotLookSetting() = look; }
Look shotLook() { return shotLookSetting(); }

}  // namespace machine
