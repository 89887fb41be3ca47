// A script's keys and shots (a headless run's, or the tour's) on any backend: a backend
// wrapped around the one that shows the screen, passing every hook on and running the
// commands in the keyboard polls of the frame loop, so that the script's keys and a
// person's reach the one keyboard queue.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "machine/backend/screen_image.h"
#include "machine/headless/script.h"
#include "machine/pc/backend_interface.h"

namespace machine {

// What `shot NAME` does with the screen, or `xray NAME` with the frame last drawn; on
// failure returns false and says why.
using ShotTaker = std::function<bool(const std::string& name, std::string& error)>;

class ScriptDriver : public Backend {
 public:
  // reportUnrun: whether the end of the program before the end of the script is worth a
  // word (not for the tour, which a person may end where they like).
  // takeXray: none where the X-ray cannot be made; the command then fails.
  ScriptDriver(Backend& shown, std::vector<ScriptCommand> script, ShotTaker takeShot = writeScreenshot,
               bool reportUnrun = true, ShotTaker takeXray = nullptr)
      : shown_(shown),
        script_(std::move(script)),
        takeShot_(std::move(takeShot)),
        takeXray_(std::move(takeXray)),
        reportUnrun_(reportUnrun) {}

  // Runs the commands before the first `frames`, so that their keys wait from the start.
  void start() { runUntilFrames(); }

  void loopPass() override;
  void waitForKey() override { shown_.waitForKey(); }
  void retraceBegan() override { shown_.retraceBegan(); }
  void screenHeld() override { shown_.screenHeld(); }
  void textPrinted() override { shown_.textPrinted(); }
  // Says on standard error which commands the end of the program left unrun; a shot among
  // them makes the run end with status 2.
  void finish(int status) override;

 private:
  void runUntilFrames();

  Backend& shown_;
  std::vector<ScriptCommand> script_;
  ShotTaker takeShot_;
  ShotTaker takeXray_;
  size_t next_ = 0;
  uint64_t passesToGo_ = 0;
  bool reportUnrun_;
  bool quitQueued_ = false;
};

}  // namespace machine
