/*
 * Turns the machine's screen into pictures for the page. PageScreen composes what a person sees,
 * reorders its colours for the canvas and, if the page's look takes it, sends the glow as a second
 * picture. The two free functions capture the indexed screen instead, for the Screenshot button
 * and for scripts.
 */
#include "machine/web/page_screen.h"

#include <string>

#include "machine/backend/capture_shape.h"
#include "machine/backend/screen_image.h"
#include "machine/backend/seen_screen.h"
#include "machine/look/crt_glow.h"
#include "machine/pc/backend_interface.h"
#include "machine/web/page_bridge.h"

namespace machine::web {
bool PageScreen::showIfChanged() {
  const uint64_t now = clock().nowMicros();
  // A look that takes the glow, chosen or left while the screen stands, needs the picture again.
  if (!changes_.takeChange(now) && pageShowsCrt() == glowShown_) return false;
  // The same time serves the check and the picture, so both see the same moment.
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
    // Swaps red and blue: 0xFF102030 becomes 0xFF302010, which lies in memory as 10 20 30 FF.
    rgba_[i] = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF);
  }
  showPicture(rgba_.data(), seen.width, seen.height);
  // Remembered so that showIfChanged notices when the page's look later changes this answer.
  glowShown_ = pageShowsCrt();
  if (!glowShown_) return;
  RgbPicture picture{seen.width, seen.height, std::vector<uint32_t>(seen.argb.size())};
  for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = seen.argb[i] & 0xFFFFFFu;
  const RgbPicture glow = crtGlow(picture);
  // The canvas picture's buffer is used again, so showPicture must be done with it by now. The
  // glow must have as many pixels as the picture; its alpha is set to opaque here, as it was
  // masked off above.
  for (size_t i = 0; i < rgba_.size(); ++i) {
    const uint32_t p = glow.rgb[i];
    rgba_[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
  showGlow(rgba_.data(), seen.width, seen.height);
}

void giveScreenshotToPage() {
  const IndexedImage image = shapeImage(captureScreen(), kFourThreeCapture);
  giveScreenshot(image.pixels.data(), image.width, image.height, &image.palette[0][0], image.paletteSize,
                 image.pixelsPerUnitX, image.pixelsPerUnitY);
}

bool keepShotInPage(const char* name) {
  const IndexedImage image = shapeImage(captureScreen(), shotShape());
  // Held in a local so that the pointer from c_str stays valid throughout keepShot; in mode 13h
  // null is passed instead, which tells the page there is no text.
  const std::string text = videoMode() == kGraphicsMode ? std::string() : textScreenLines();
  keepShot(name, image.pixels.data(), image.width, image.height, &image.palette[0][0], image.paletteSize,
           image.pixelsPerUnitX, image.pixelsPerUnitY, dac(), videoMode() == kGraphicsMode ? nullptr : text.c_str());
  return true;
}

}  // namespace machine::web
