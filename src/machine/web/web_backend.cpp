#include "machine/web/web_backend.h"

#include "machine/pc/pc_hardware.h"
#include "machine/web/page_bridge.h"

namespace machine::web {

WebBackend::WebBackend(const WebSettings& settings)
    : settings_(settings), clock_(settings.time, [this](bool frameNext) { serve(frameNext); }) {
  offerScreen(videoRam, dac());
}

void WebBackend::loopPass() {
  countLoopPass();
  takeKeys();
  holdWhilePaused();
  if (settings_.paced) waitForNextRefresh();
  clock_.breathe();
}

void WebBackend::waitForKey() {
  if (!settings_.keysFromPage) {
    clock_.breathe();
    pushKey(' ');
    return;
  }
  while (keysQueued() == 0) {
    clock_.idleOneFrame();
    takeKeys();
  }
}

void WebBackend::finish(int status) {
  if (finished_) return;
  finished_ = true;
  screen_.showLast();
  announceState("ended", status);
}

// Whenever the browser gets its thread: the keys that came, and the screen once per
// animation frame at most.
void WebBackend::serve(bool frameNext) {
  takeKeys();
  const unsigned frames = animationFramesSeen();
  if (frameNext || frames != framesAtLastShow_) {
    framesAtLastShow_ = frames;
    screen_.showIfChanged();
  }
}

// The machine stands still in the frame loop's poll; the page goes on drawing (the panel).
void WebBackend::holdWhilePaused() {
  while (pause_.holds()) {
    clock_.pauseOneFrame();
    takeKeys();
  }
}

// Keys typed while a script drives the program are dropped, as it takes none. F1, F9
// and F10 are the host's (pause_control.h).
void WebBackend::takeKeys() {
  for (int code; (code = takePageKey()) >= 0;) {
    if (!settings_.keysFromPage) continue;
    if (code == key::kExtended) {
      const int scanCode = takePageKey();
      const HostKey host = scanCode >= 0 ? hostKeyForScanCode(static_cast<uint8_t>(scanCode)) : HostKey::None;
      if (host != HostKey::None) {
        pause_.press(host);
        continue;
      }
      pushKey(key::kExtended);
      if (scanCode >= 0) pushKey(static_cast<uint8_t>(scanCode));
      continue;
    }
    pushKey(static_cast<uint8_t>(code));
  }
}

}  // namespace machine::web
