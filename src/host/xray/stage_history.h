// The stage times of the frames last drawn with the stage clock on, in microseconds,
// for the timing view and the X-ray's data.
#pragma once
#include <array>
#include <cstddef>

#include "platform/stage_clock.h"

namespace host {

struct StageFrame {
  std::array<double, kStageCount> micros{};
  double frameMicros = 0;  // the whole frame
};

// "transform", "back faces", ...
inline const char* stageName(Stage stage) {
  switch (stage) {
    case Stage::Transform: return "transform";
    case Stage::BackFaces: return "back faces";
    case Stage::Bins: return "bins";
    case Stage::SetUp: return "set-up";
    case Stage::Walk: return "walk and fill";
    case Stage::Copies: break;
  }
  return "copies";
}

class StageHistory {
 public:
  static constexpr int kKept = 120;

  // Adds one frame's times (sums over several frames count as their mean).
  void add(const StageTimes& t) {
    if (t.frames == 0) return;
    StageFrame f;
    for (int s = 0; s < kStageCount; ++s) f.micros[size_t(s)] = double(t.nanos[s]) / 1000.0 / t.frames;
    f.frameMicros = double(t.frameNanos) / 1000.0 / t.frames;
    frames_[size_t(next_)] = f;
    next_ = (next_ + 1) % kKept;
    if (size_ < kKept) ++size_;
  }
  void clear() { size_ = next_ = 0; }
  int size() const { return size_; }
  // Frame i of those kept, 0 the oldest.
  const StageFrame& at(int i) const { return frames_[size_t((next_ - size_ + i + kKept) % kKept)]; }
  // The mean of the last n frames kept (or of all, if fewer); zero when none.
  StageFrame mean(int n) const {
    StageFrame m;
    const int count = n < size_ ? n : size_;
    for (int i = size_ - count; i < size_; ++i) {
      for (int s = 0; s < kStageCount; ++s) m.micros[size_t(s)] += at(i).micros[size_t(s)] / count;
      m.frameMicros += at(i).frameMicros / count;
    }
    return m;
  }

 private:
  std::array<StageFrame, kKept> frames_{};
  int size_ = 0, next_ = 0;
};

constexpr int kMeanFrames = 64;  // the mean of the X-ray's data and the timing view

}  // namespace host
