// The web backend: the emulated PC's screen in the page's canvas, keys from the page,
// and time from the page's clock, paced to the VGA's 70 Hz refresh.
#pragma once
#include <optional>
#include <string>

#include "machine/backend/pause_control.h"
#include "machine/pc/backend_interface.h"
#include "machine/web/page_clock.h"
#include "machine/web/page_screen.h"

namespace machine::web {

struct WebSettings {
  PageTime time = PageTime::Frames;
  bool paced = true;         // one pass of the frame loop per 70 Hz refresh; else as fast as it goes
  bool keysFromPage = true;  // false: a script gives the keys, and a wait for a key gets a space
};

class WebBackend : public Backend {
 public:
  explicit WebBackend(const WebSettings& settings);

  // The clock to attach with this backend.
  Clock& clock() { return clock_; }

  void loopPass() override;
  void waitForKey() override;
  void retraceBegan() override { clock_.breathe(); }
  void screenHeld() override { clock_.breathe(); }
  void textPrinted() override { clock_.breathe(); }
  void finish(int status) override;

  // The page asked for a run on another data set (page_restart.h): the run in progress
  // quits as with Esc (a wait for a key gets a space), and its end is no end for the
  // page. takeRestart gives the folder once the run has returned, and readies the next;
  // awaitRestart waits for a request after a run that ended.
  std::optional<std::string> takeRestart();
  std::string awaitRestart();

 private:
  enum class Activity { None, Waiting, Running, Paused };

  void serve(bool frameNext);
  void takeKeys();
  void noticeRestart();
  void holdWhilePaused();
  void announce(Activity activity);  // to the page, when it changed

  WebSettings settings_;
  PageScreen screen_;
  PageClock clock_;
  PauseControl pause_;
  unsigned framesAtLastShow_ = 0;
  Activity activity_ = Activity::None;
  bool finished_ = false;
  std::optional<std::string> restart_;
  bool restartEscQueued_ = false;
};

}  // namespace machine::web
