// The frames of a video of the emulated screen: one for every 70 Hz refresh of the
// emulated clock, counted from the first picture shown, with the time while the
// recording is paused left out. A writer holds the last picture shown and writes it for
// every refresh up to the one the next picture (or the pause, or the end) falls in.
#pragma once
#include <algorithm>
#include <cstdint>

namespace machine {

class RefreshFrames {
 public:
  static constexpr int kPerSecond = 70;

  // A picture shown at `micros`: the refresh it begins in, up to which (not including)
  // the picture held so far fills the frames.
  int64_t show(uint64_t micros) {
    if (!started_) {
      started_ = true;
      origin_ = micros;
    }
    if (paused_) {
      paused_ = false;
      pausedMicros_ += micros - pauseStart_;
    }
    current_ = refreshAt(micros);
    return current_;
  }

  // The recording pauses at `micros`: the refresh the held picture fills up to, at least
  // its own whole refresh; -1 when nothing is shown or the recording already stands.
  int64_t pause(uint64_t micros) {
    const int64_t until = end(micros);
    if (until >= 0) {
      paused_ = true;
      pauseStart_ = micros;
    }
    return until;
  }

  // The same for the recording's end, which changes nothing.
  int64_t end(uint64_t micros) const {
    if (!started_ || paused_) return -1;
    return std::max(refreshAt(micros), current_ + 1);
  }

 private:
  // Refreshes begin at n * 1000000 / 70 microseconds, rounded up, so the nearest count is
  // the one running; times before the start or inside a pause count as the first refresh.
  int64_t refreshAt(uint64_t micros) const {
    const uint64_t skipped = origin_ + pausedMicros_;
    const uint64_t since = micros > skipped ? micros - skipped : 0;
    return int64_t((since * kPerSecond + 500000) / 1000000);
  }

  bool started_ = false;
  bool paused_ = false;
  uint64_t origin_ = 0;
  uint64_t pausedMicros_ = 0;
  uint64_t pauseStart_ = 0;
  int64_t current_ = 0;  // the refresh the held picture began in
};

}  // namespace machine
