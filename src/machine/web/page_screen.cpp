#include "machine/web/page_screen.h"

#include <string>

#include "machine/backend_interface.h"
#include "machine/screen_image.h"
#include "machine/web/page_bridge.h"

namespace machine::web {
namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;

// Canvas pixels are bytes in the order red, green, blue, alpha: little-endian words.
void dacColours(uint32_t (&colours)[256]) {
  const uint8_t* d = dac();
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | uint32_t(dacTo8Bit(d[i * 3 + 2])) << 16 | uint32_t(dacTo8Bit(d[i * 3 + 1])) << 8 |
                 dacTo8Bit(d[i * 3]);
}

}  // namespace

bool PageScreen::showIfChanged() {
  if (!changes_.takeChange()) return false;
  uint32_t colours[256];
  dacColours(colours);
  const bool graphics = videoMode() == kGraphicsMode;
  const int width = graphics ? kGraphicsWidth : kTextPixelWidth;
  const int height = graphics ? kGraphicsHeight : kTextPixelHeight;
  const uint8_t* indices = videoRam;
  if (!graphics) {
    textPixels_.resize(size_t(width) * height);
    renderTextScreen(textPixels_.data());
    indices = textPixels_.data();
  }
  rgba_.resize(size_t(width) * height);
  for (size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = colours[indices[i]];
  showPicture(rgba_.data(), width, height);
  return true;
}

bool keepShotInPage(const char* name) {
  if (videoMode() == kGraphicsMode) {
    keepShot(name, videoRam, kGraphicsWidth, kGraphicsHeight, dac(), nullptr);
  } else {
    std::vector<uint8_t> pixels(size_t(kTextPixelWidth) * kTextPixelHeight);
    renderTextScreen(pixels.data());
    keepShot(name, pixels.data(), kTextPixelWidth, kTextPixelHeight, dac(), textScreenLines().c_str());
  }
  return true;
}

}  // namespace machine::web
