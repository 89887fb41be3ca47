#include "machine/window/screen_changes.h"

#include <cstring>

#include "machine/backend/seen_screen.h"
#include "machine/pc/backend_interface.h"

namespace machine::window {

bool ScreenChanges::takeChange(uint64_t micros) {
  const uint8_t mode = videoMode();
  const bool textOver = textOverPicture();
  const bool cursorLit = mode == kTextMode && cursorLitAt(micros);
  bool changed = !seen_ || mode != mode_ || dacVersion() != dacVersion_ || textOver != textOver_ ||
                 cursorLit != cursorLit_ || hostPanel().version != panelVersion_ ||
                 hostView().version != viewVersion_;
  if (mode == kGraphicsMode) {
    if (changed || std::memcmp(pixels_, videoRam, sizeof pixels_) != 0) {
      std::memcpy(pixels_, videoRam, sizeof pixels_);
      changed = true;
    }
    changed = changed || (textOver && textVersion() != textVersion_);
  } else {
    changed = changed || textVersion() != textVersion_;
  }
  textOver_ = textOver;
  cursorLit_ = cursorLit;
  panelVersion_ = hostPanel().version;
  viewVersion_ = hostView().version;
  seen_ = true;
  mode_ = mode;
  dacVersion_ = dacVersion();
  textVersion_ = textVersion();
  return changed;
}

}  // namespace machine::window
