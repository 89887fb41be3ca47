#include "machine/window/present_schedule.h"

#include <algorithm>

namespace machine::window {

namespace {
// A present that waited for vsync comes back this long after the refresh, at most, on a
// machine that is not starved; later than that, the time says little of the phase.
constexpr uint64_t kRefreshLatencyMicros = 2000;
}  // namespace

void PresentSchedule::setInterval(uint64_t intervalMicros) {
  interval_ = std::max<uint64_t>(intervalMicros, 1);
  phase_ %= interval_;
}

uint64_t PresentSchedule::refreshAtOrAfter(uint64_t micros) const {
  if (!phaseKnown_) return micros;  // the first picture sets the grid
  const uint64_t intoInterval = (micros + interval_ - phase_) % interval_;
  return intoInterval == 0 ? micros : micros + (interval_ - intoInterval);
}

bool PresentSchedule::showsPicture(uint64_t nowMicros, uint64_t nextPictureMicros) const {
  return refreshAtOrAfter(std::max(nowMicros, next_)) < nextPictureMicros + kLateMicros;
}

void PresentSchedule::presented(uint64_t startMicros, uint64_t endMicros, bool waitedForRefresh) {
  uint64_t taken;
  if (waitedForRefresh && endMicros - startMicros <= interval_ + kRefreshLatencyMicros) {
    // The wait ended at the refresh that took the picture.
    taken = endMicros;
    phase_ = endMicros % interval_;
    phaseKnown_ = true;
  } else {
    taken = refreshAtOrAfter(std::max(startMicros, next_));
    if (!phaseKnown_) {
      phase_ = taken % interval_;
      phaseKnown_ = true;
    }
  }
  // The refresh after the one taken; after a stall the grid goes on from the picture's own.
  next_ = refreshAtOrAfter(taken + 1);
}

uint64_t refreshIntervalMicros(int refreshRateHz) {
  constexpr int kDefaultHz = 60;
  const int hz = refreshRateHz > 0 ? refreshRateHz : kDefaultHz;
  return 1000000 / static_cast<uint64_t>(hz);
}

}  // namespace machine::window
