// Whether what a person sees of the machine changed since it was last shown: the screen,
// the text over the picture, the cursor's blink, the host's panel and its view. The DAC and the
// text cells carry versions; video memory has none, so a copy of its shown part is kept.
#pragma once
#include <cstdint>

namespace machine::window {

class ScreenChanges {
 public:
  // True when the screen differs from the last time this returned true (or it never did);
  // remembers the screen as it is now.
  bool takeChange(uint64_t micros = 0);

 private:
  bool seen_ = false;
  uint8_t mode_ = 0;
  uint64_t dacVersion_ = 0;
  uint64_t textVersion_ = 0;
  bool textOver_ = false;
  bool cursorLit_ = false;
  uint64_t panelVersion_ = 0;
  uint64_t viewVersion_ = 0;
  uint8_t pixels_[64000] = {};
};

}  // namespace machine::window
