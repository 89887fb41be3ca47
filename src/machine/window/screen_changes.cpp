#include "machine/window/screen_changes.h"

#include <cstring>

#include "machine/backend_interface.h"

namespace machine::window {

bool ScreenChanges::takeChange() {
  const uint8_t mode = videoMode();
  bool changed = !seen_ || mode != mode_ || dacVersion() != dacVersion_;
  if (mode == kGraphicsMode) {
    if (changed || std::memcmp(pixels_, videoRam, sizeof pixels_) != 0) {
      std::memcpy(pixels_, videoRam, sizeof pixels_);
      changed = true;
    }
  } else {
    changed = changed || textVersion() != textVersion_;
  }
  seen_ = true;
  mode_ = mode;
  dacVersion_ = dacVersion();
  textVersion_ = textVersion();
  return changed;
}

}  // namespace machine::window
