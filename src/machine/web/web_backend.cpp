#include "machine/web/web_backend.h"

#include "machine/backend/seen_screen.h"
#include "machine/pc/pc_hardware.h"
#include "machine/web/page_bridge.h"
#include "machine/web/page_restart.h"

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
  if (restart_ && !restartEscQueued_) {
    pushKey(key::kEsc);
    restartEscQueued_ = true;
  }
}

void WebBackend::waitForKey() {
  if (!settings_.keysFromPage) {
    clock_.breathe();
    pushKey(' ');
    return;
  }
  if (keysQueued() > 0) return;
  announce(Activity::Waiting);
  while (keysQueued() == 0 && !restart_) {
    // In text mode the cursor blinks meanwhile.
    const uint64_t now = clock_.idleMicros();
    clock_.idleUntilWoken(videoMode() == kTextMode ? nextCursorBlink(now) : PageClock::kNever);
    takeKeys();
  }
  if (keysQueued() == 0) pushKey(' ');  // the run ends for the next one
  announce(Activity::Running);
}

// The last screen stays, and so does the Screenshot button: the page is given its picture now.
void WebBackend::finish(int status) {
  if (finished_ || restart_) return;
  finished_ = true;
  screen_.showLast();
  giveScreenshotToPage();
  announceState("ended", status);
}

// Whenever the browser gets its thread: the keys that came, a screenshot asked for, and
// the screen once per animation frame at most.
void WebBackend::serve(bool frameNext) {
  if (finished_) return;  // the last screen stays while the page may ask for a new run
  takeKeys();
  if (screenshotWanted()) giveScreenshotToPage();
  const unsigned frames = animationFramesSeen();
  if (frameNext || frames != framesAtLastShow_) {
    framesAtLastShow_ = frames;
    screen_.showIfChanged();
  }
}

// The machine stands still in the frame loop's poll; the page goes on drawing (the panel),
// and wakes the program whenever it has something for it (a key, a view or a recording asked for).
// A step lets one pass go and the run stays paused, so the page is told of no run between.
void WebBackend::holdWhilePaused() {
  if (settings_.keysFromPage) announce(pause_.paused() ? Activity::Paused : Activity::Running);
  while (!restart_ && pause_.holds()) {
    clock_.pauseUntilWoken();
    takeKeys();
    if (hostView().remake) hostView().remake();  // a view the page asks for meanwhile
  }
  if (settings_.keysFromPage) announce(pause_.paused() ? Activity::Paused : Activity::Running);
}

void WebBackend::announce(Activity activity) {
  if (activity == activity_) return;
  activity_ = activity;
  static const char* const kNames[] = {"", "waiting", "running", "paused"};
  announceActivity(kNames[static_cast<int>(activity)]);
}

// Keys typed while a script drives the program are dropped, as it takes none. F1, F9
// and F10 are the host's (pause_control.h).
void WebBackend::takeKeys() {
  noticeRestart();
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

void WebBackend::noticeRestart() {
  if (restart_ || !settings_.keysFromPage) return;
  restart_ = takeRestartRequest();
  if (restart_ && pause_.paused()) pause_.press(HostKey::Pause);
}

std::optional<std::string> WebBackend::takeRestart() {
  if (!restart_) return std::nullopt;
  std::optional<std::string> folder = std::move(restart_);
  restart_.reset();
  restartEscQueued_ = false;
  finished_ = false;  // the next run's end is announced as any
  return folder;
}

// Nothing is served meanwhile: the last screen stays, and the page takes no keys once the
// program has ended.
std::string WebBackend::awaitRestart() {
  announceRestartAwaited();
  while (!restart_) {
    clock_.idleUntilWoken();
    noticeRestart();
  }
  return *takeRestart();
}

}  // namespace machine::web
