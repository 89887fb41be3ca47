// The host's keys of a shown run, the same on every backend: F1 shows and hides the
// panel, F9 (and the window's Pause key) pauses and resumes, F10 runs one pass of the
// frame loop while paused; in the window and the terminal F2 asks for the next X-ray view,
// and in the window F3 starts and stops the slow motion, which holds the run as a pause does. A paused run waits in
// the frame loop's keyboard poll, the machine's clock left standing, so fades and
// statistics never see the pause.
#pragma once
#include <cstdint>

namespace machine {

enum class HostKey { None, Help, Pause, Step, NextView, SlowMotion };

// The host key of a PC scan code given after a 0 (F1, F9, F10), or None; with xrayViews
// (a terminal, whose host shows the X-ray views) also F2. The window maps its own keys.
HostKey hostKeyForScanCode(uint8_t scanCode, bool xrayViews = false);

class PauseControl {
 public:
  // Help toggles the panel; NextView, Pause, Step and SlowMotion as above. Pause ends
  // the slow motion and runs on; at its end the run is paused again if it was before.
  void press(HostKey key);
  bool paused() const { return paused_; }
  // At the frame loop's poll: whether the pass waits here now. A step lets one pass go.
  bool holds();

 private:
  bool paused_ = false;
  bool stepWanted_ = false;
  bool pausedBeforeSlowMotion_ = false;
};

}  // namespace machine
