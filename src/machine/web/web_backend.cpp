#include "machine/web/web_backend.h"

#include "machine/web/page_bridge.h"

namespace machine::web {

WebBackend::WebBackend(const WebSettings& settings)
    : settings_(settings), clock_(settings.time, [this](bool frameNext) { serve(frameNext); }) {
  offerScreen(videoRam, dac());
}

void WebBackend::loopPass() {
  countLoopPass();
  takeKeys();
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
  screen_.showIfChanged();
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

// Keys typed while a script drives the program are dropped, as it takes none.
void WebBackend::takeKeys() {
  for (int code; (code = takePageKey()) >= 0;)
    if (settings_.keysFromPage) pushKey(static_cast<uint8_t>(code));
}

}  // namespace machine::web
