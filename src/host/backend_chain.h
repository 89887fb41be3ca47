// The backends wrapped around the one that shows the screen: the tour's keys, where
// that backend takes no script of its own, and the --record recording.
#pragma once
#include <memory>

#include "host/options.h"
#include "machine/backend_interface.h"
#include "machine/recording/recording_backend.h"
#include "machine/script_driver.h"

namespace host {

class BackendChain {
 public:
  // Wraps `shown` as the options ask; feedTour: `shown` does not run the tour's script
  // itself, so its keys are fed in here. Returns false, with the message printed, when the
  // recording cannot be written.
  bool wrap(const Options& o, machine::Backend& shown, bool feedTour);
  // Before the program starts: the tour's keys that wait from the start.
  void start();
  // The backend to attach.
  machine::Backend& top() { return *top_; }

 private:
  std::unique_ptr<machine::ScriptDriver> tour_;
  std::unique_ptr<machine::RecordingBackend> recorder_;
  machine::Backend* top_ = nullptr;
};

}  // namespace host
