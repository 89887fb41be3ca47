// When the window may show the next picture: at most once per display refresh, on a
// fixed grid, so that 70 Hz passes on a 60 Hz display give 60 pictures a second
// (six of every seven frames), not one every second pass.
#pragma once
#include <cstdint>

namespace machine::window {

class PresentSchedule {
 public:
  explicit PresentSchedule(uint64_t intervalMicros) : interval_(intervalMicros) {}

  void setInterval(uint64_t intervalMicros) { interval_ = intervalMicros; }
  bool due(uint64_t nowMicros) const { return nowMicros >= next_; }
  uint64_t nextMicros() const { return next_; }
  // A picture was shown at this time: the next one may follow one interval after the
  // slot it took; after a stall the grid starts again from now.
  void presented(uint64_t nowMicros) {
    next_ += interval_;
    if (next_ <= nowMicros) next_ = nowMicros + interval_;
  }

 private:
  uint64_t interval_;
  uint64_t next_ = 0;
};

// The interval of a display's refresh rate in Hz; 60 Hz when the display does not say.
uint64_t refreshIntervalMicros(int refreshRateHz);

}  // namespace machine::window
