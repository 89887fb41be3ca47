// Real time for a machine shown to a person. Every wait of the machine (delays,
// retrace waits, the pacing of the frame loop) passes through here, so the backend
// goes on taking keys and showing pictures while the program sleeps.
#pragma once
#include <functional>

#include "machine/pc/clocks.h"

namespace machine {

class ServingClock : public Clock {
 public:
  // serve: the backend's business; returns the clock time by which it wants to run again.
  explicit ServingClock(std::function<uint64_t()> serve) : serve_(std::move(serve)) {}

  uint64_t nowMicros() override { return real_.nowMicros() + skipped_ - leftOut_; }
  void waitUntil(uint64_t micros) override;
  uint32_t ticksAtStart() override { return real_.ticksAtStart(); }

  // From now on waits return at once with the time moved on, as a virtual clock does:
  // once the person asked to quit, the fade-out and the mode change need not be watched.
  void skipWaits() { skipping_ = true; }
  // Waits take their time again (the next run on the same window).
  void watchWaits() { skipping_ = false; }
  // This much real time (a pause) never happened for the machine.
  void leaveOut(uint64_t micros) { leftOut_ += micros; }

 private:
  RealClock real_;
  std::function<uint64_t()> serve_;
  uint64_t skipped_ = 0;
  uint64_t leftOut_ = 0;
  bool skipping_ = false;
};

}  // namespace machine
