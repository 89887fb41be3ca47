// No window: keys and screenshots come from a script, and time is virtual unless
// the run asks for the real clock.
#pragma once
#include <vector>

#include "machine/backend_interface.h"
#include "machine/script.h"
#include "machine/script_driver.h"

namespace machine {

class HeadlessBackend : public Backend {
 public:
  // paced: each pass of the frame loop takes one 70 Hz refresh of the clock.
  HeadlessBackend(std::vector<ScriptCommand> script, bool paced) : screen_(paced), script_(screen_, std::move(script)) {}

  // Runs the commands before the first `frames`, so that their keys wait from the start.
  void start() { script_.start(); }

  void loopPass() override { script_.loopPass(); }
  void waitForKey() override { script_.waitForKey(); }

 private:
  // What stands in for a screen: the pacing of the passes, and a space for a program
  // that waits for a key when the script queued none.
  class Unseen : public Backend {
   public:
    explicit Unseen(bool paced) : paced_(paced) {}
    void loopPass() override {
      if (paced_) waitForNextRefresh();
    }
    void waitForKey() override { pushKey(' '); }

   private:
    bool paced_;
  };

  Unseen screen_;
  ScriptDriver script_;
};

}  // namespace machine
