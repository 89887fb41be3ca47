// The machine's screen in the page's canvas: mode 13h as video memory through the DAC,
// text mode as the 80 x 25 cells in the console font, both with the screenshots' rule
// from 6-bit to 8-bit colour. A picture is only made when the screen changed.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/window/screen_changes.h"

namespace machine::web {

class PageScreen {
 public:
  // Draws the canvas again if the screen changed since the last time; returns whether it did.
  bool showIfChanged();

 private:
  window::ScreenChanges changes_;
  std::vector<uint32_t> rgba_;
  std::vector<uint8_t> textPixels_;
};

// A script's shot: the screen's indices and DAC, kept in the page under `name`.
bool keepShotInPage(const char* name);

}  // namespace machine::web
