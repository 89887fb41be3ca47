// The two clocks of the machine.
#pragma once
#include <chrono>

#include "machine/pc/backend_interface.h"

namespace machine {

// Moves only when the machine waits; every run sees the same times.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint32_t startTicks = 0) : startTicks_(startTicks) {}
  uint64_t nowMicros() override { return now_; }
  void waitUntil(uint64_t micros) override {
    if (micros > now_) now_ = micros;
  }
  uint32_t ticksAtStart() override { return startTicks_; }

 private:
  uint64_t now_ = 0;
  uint32_t startTicks_;
};

// The host's steady clock; waits sleep. The tick counter starts from the local time since midnight.
class RealClock : public Clock {
 public:
  RealClock();
  uint64_t nowMicros() override;
  void waitUntil(uint64_t micros) override;
  uint32_t ticksAtStart() override { return startTicks_; }

 private:
  std::chrono::steady_clock::time_point start_;
  uint32_t startTicks_;
};

// Ticks of the 18.2 Hz counter (1193182 / 65536 per second) in a span of microseconds.
uint64_t ticksIn(uint64_t micros);

}  // namespace machine
