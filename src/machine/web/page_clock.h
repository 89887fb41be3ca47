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

  static constexpr uint64_t kNever = UINT64_MAX;

  // Gives the browser its thread when the program has held it for a while.
  void breathe();
  // The program waits for the person and the screen stands still: the browser has its
  // thread until the page hands the program something (page_bridge.h: awaitPageEvent) or
  // the clock reaches `until` (when what is seen changes by itself, a cursor's blink), and
  // the time of the frames clock moves on with the page's.
  void idleUntilWoken(uint64_t until = kNever);
  // The run is paused: as idle, with nothing due, and that time never happens for the machine.
  void pauseUntilWoken();
  // What nowMicros will say once an idle wait that ends now has ended.
  uint64_t idleMicros() const;

 private:
  uint64_t pageMicros() const;
  void yieldToBrowser();
  void awaitFrame();
  void awaitWake(uint64_t until);
  void followPage();  // the frames clock up to the page's after a wait for the person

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
