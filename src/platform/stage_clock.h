// The frame path's stage clock: how long each stage of the frames drawn took, summed
// until the host takes the sums. Off (the default) a mark costs one test of a flag and
// reads no clock; the clock never changes what is drawn.
#pragma once
#include <cstdint>

// Copies: the background restored under the last object and the rectangle copied to
// video memory. On a path without a set-up of records (and in dot mode) each face is
// set up as it is walked, so the walk takes all of the filling.
enum class Stage : uint8_t { Transform, BackFaces, Bins, SetUp, Walk, Copies };
constexpr int kStageCount = 6;

struct StageTimes {
  uint64_t nanos[kStageCount] = {};
  uint64_t frameNanos = 0;  // the whole of each frame: its stages and what lies between them
  uint32_t frames = 0;      // frames drawn with the clock on
};

struct StageClock {
  bool on = false;  // set by the host between frames only
  StageTimes sums;  // of the whole frames since the last takeStageTimes
  // The stages of the frame being drawn, added to the sums when it is whole: a stage run
  // outside the frame loop's pass (the frame a style switch composes) is left out.
  uint64_t frameNanos[kStageCount] = {};
};

namespace state {
extern StageClock stageClock;
}  // namespace state

// The steady clock in nanoseconds, never 0.
uint64_t stageClockNanos();

// The sums so far, and the sums begun again from zero.
StageTimes takeStageTimes();

// A frame begins: its stages from zero. It ends, begun at start: it is added to the sums.
void beginFrame();
void endFrame(uint64_t start);

// Times the stage from its construction to the end of its scope, when the clock is on.
class StageMark {
 public:
  explicit StageMark(Stage stage) : stage_(stage), start_(state::stageClock.on ? stageClockNanos() : 0) {}
  ~StageMark() {
    if (start_ != 0) state::stageClock.frameNanos[int(stage_)] += stageClockNanos() - start_;
  }
  StageMark(const StageMark&) = delete;
  StageMark& operator=(const StageMark&) = delete;

 private:
  Stage stage_;
  uint64_t start_;
};

// Times a whole frame and adds it and its stages to the sums, when the clock is on.
class FrameMark {
 public:
  FrameMark() : start_(state::stageClock.on ? stageClockNanos() : 0) {
    if (start_ != 0) beginFrame();
  }
  ~FrameMark() {
    if (start_ != 0) endFrame(start_);
  }
  FrameMark(const FrameMark&) = delete;
  FrameMark& operator=(const FrameMark&) = delete;

 private:
  uint64_t start_;
};
