// What a person sees of the machine in the page's canvas (seen_screen.h): mode 13h as
// video memory through the DAC, text mode as the 80 x 25 cells in the console font with
// the blinking cursor, both with the screenshots' rule from 6-bit to 8-bit colour; text
// printed in mode 13h and the host's panel over the picture. A picture is only made when
// what is seen changed, or when the page's look came to take the glow or left it.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/backend/seen_screen.h"
#include "machine/window/screen_changes.h"

namespace machine::web {

class PageScreen {
 public:
  // Draws the canvas again if the screen changed since the last time; returns whether it did.
  bool showIfChanged();
  // The program has ended: its last screen, without a cursor, as nothing waits for a key.
  void showLast();

 private:
  void show(SeenScreen seen);
  window::ScreenChanges changes_;
  bool glowShown_ = false;  // the last picture went with its glow
  std::vector<uint32_t> rgba_;
};

// The Screenshot button's picture, as the window's F12 makes it: the screen without the
// panel or text over the picture, indexed with the DAC's palette, at 4:3 (capture_shape.h).
void giveScreenshotToPage();

// A script's shot, kept in the page under `name`: the picture the native `shot` writes,
// and the DAC.
bool keepShotInPage(const char* name);

}  // namespace machine::web
