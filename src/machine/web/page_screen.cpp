#include "machine/web/page_screen.h"

#include <string>

#include "machine/backend/screen_image.h"
#include "machine/backend/seen_screen.h"
#include "machine/pc/backend_interface.h"
#include "machine/web/page_bridge.h"

namespace machine::web {
namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;

}  // namespace

bool PageScreen::showIfChanged() {
  const uint64_t now = clock().nowMicros();
  if (!changes_.takeChange(now)) return false;
  show(seenScreen(now));
  return true;
}

void PageScreen::showLast() {
  changes_.takeChange(clock().nowMicros());
  SeenScreen seen = seenScreen(clock().nowMicros());
  seen.cursorVisible = false;
  show(seen);
}

void PageScreen::show(SeenScreen what) {
  const SeenImage seen = composeSeenImage(what);
  rgba_.resize(seen.argb.size());
  // Canvas pixels are bytes in the order red, green, blue, alpha: little-endian words.
  for (size_t i = 0; i < rgba_.size(); ++i) {
    const uint32_t p = seen.argb[i];
    rgba_[i] = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF);
  }
  showPicture(rgba_.data(), seen.width, seen.height);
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
