#include "host/xray/frame_times.h"

#include <algorithm>

namespace host {

void FrameTimes::add(uint64_t micros) {
  if (times_.size() < kKept) {
    times_.push_back(micros);
    return;
  }
  times_[next_] = micros;
  next_ = (next_ + 1) % kKept;
}

TimeSpread FrameTimes::spread() const {
  TimeSpread s;
  s.count = times_.size();
  if (times_.empty()) return s;
  uint64_t sum = 0;
  for (uint64_t t : times_) sum += t;
  s.mean = (sum + s.count / 2) / s.count;
  const auto [least, most] = std::minmax_element(times_.begin(), times_.end());
  s.min = *least, s.max = *most;
  return s;
}

}  // namespace host
