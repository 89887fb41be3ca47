#include "machine/backend/pause_control.h"

#include "machine/backend/seen_screen.h"
#include "machine/pc/pc_hardware.h"

namespace machine {
namespace {

void setSlowMotion(bool on) {
  hostView().slowMotion = on;
  hostView().slowMotionChanged = true;
}

}  // namespace

HostKey hostKeyForScanCode(uint8_t scanCode, bool xrayViews) {
  switch (scanCode) {
    case scan::kF2: return xrayViews ? HostKey::NextView : HostKey::None;
    case scan::kF1: return HostKey::Help;
    case scan::kF9: return HostKey::Pause;
    case scan::kF10: return HostKey::Step;
    default: return HostKey::None;
  }
}

void PauseControl::press(HostKey key) {
  switch (key) {
    case HostKey::Help:
      toggleHostPanel();
      break;
    case HostKey::NextView:
      ++hostView().nextViewPresses;
      break;
    case HostKey::Pause:
      if (hostView().slowMotion) setSlowMotion(false);
      paused_ = !paused_;
      stepWanted_ = false;
      break;
    case HostKey::SlowMotion:
      if (!hostView().slowMotion) {
        pausedBeforeSlowMotion_ = paused_;
        paused_ = true;
      } else {
        paused_ = pausedBeforeSlowMotion_;
      }
      setSlowMotion(!hostView().slowMotion);
      stepWanted_ = false;
      break;
    case HostKey::Step:
      // While running, the step key stops the run after the pass it is pressed in.
      if (paused_) stepWanted_ = true;
      paused_ = true;
      break;
    case HostKey::None:
      break;
  }
  setHostPanelPaused(paused_);
}

bool PauseControl::holds() {
  if (!paused_) return false;
  if (!stepWanted_) return true;
  stepWanted_ = false;
  return false;
}

}  // namespace machine
