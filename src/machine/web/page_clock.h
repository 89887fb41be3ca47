// Time for the machine in a web page. The page's thread is the browser's too, so every
// wait hands it back (Asyncify unwinds the program and resumes it later), and a program
// that computes for long gives it back between its steps (breathe).
#pragma once
#include <cstdint>
#include <functional>

#include "machine/pc/backend_interface.h"

namespace machine::web {

enum class PageTime {
  Frames,   // follows the page's clock in whole animation frames: a wait for a later time sleeps to the next frame
  Virtual,  // moves only when the machine waits, as fast as the page runs: a script's repeatable time
  Real,     // the page's clock; waits sleep
};

class PageClock : public Clock {
 public:
  // serve: the backend's business whenever the browser is about to get its thread
  // (frameNext: the wait ends at the next animation frame).
  PageClock(PageTime kind, std::function<void(bool frameNext)> serve);

  uint64_t nowMicros() override;
  void waitUntil(uint64_t micros) override;
  uint32_t ticksAtStart() override { return ticksAtStart_; }

  // Gives the browser its thread when the program has held it for a while.
  void breathe();
  // The program waits for the person: the browser has its thread until the next
  // animation frame, and the time of the frames clock moves on with it.
  void idleOneFrame();
  // The run is paused: the browser has its thread until the next animation frame, and
  // that time never happens for the machine.
  void pauseOneFrame();

 private:
  uint64_t pageMicros() const;
  void yieldToBrowser();
  void awaitFrame();

  PageTime kind_;
  std::function<void(bool)> serve_;
  double startMillis_;
  double sliceStartMillis_;
  double lastReadMillis_;      // when breathe last read the page's clock
  uint32_t callsPerRead_ = 1;  // breathe reads it on every callsPerRead_-th call
  uint32_t callsSinceRead_ = 0;
  uint64_t virtual_ = 0;
  uint64_t lostMicros_ = 0;  // page time in which the program could not run (a hidden tab, a slow machine)
  uint32_t ticksAtStart_;
};

}  // namespace machine::web
