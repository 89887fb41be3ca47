// No window: nothing is shown. A headless run's keys and screenshots come from the
// script driver wrapped around this backend; time is virtual unless the run asks for
// the real clock.
#pragma once
#include "machine/backend_interface.h"

namespace machine {

class HeadlessBackend : public Backend {
 public:
  // paced: each pass of the frame loop takes one 70 Hz refresh of the clock.
  explicit HeadlessBackend(bool paced) : paced_(paced) {}

  void loopPass() override {
    if (paced_) waitForNextRefresh();
  }
  // A program that waits for a key when the script queued none gets a space.
  void waitForKey() override { pushKey(' '); }

 private:
  bool paced_;
};

}  // namespace machine
