#include "platform/stage_clock.h"

#include <chrono>

StageClock state::stageClock;

uint64_t stageClockNanos() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const uint64_t nanos = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  return nanos != 0 ? nanos : 1;
}

StageTimes takeStageTimes() {
  const StageTimes taken = state::stageClock.sums;
  state::stageClock.sums = StageTimes{};
  return taken;
}

void beginFrame() {
  for (uint64_t& nanos : state::stageClock.frameNanos) nanos = 0;
}

void endFrame(uint64_t start) {
  StageClock& clock = state::stageClock;
  for (int s = 0; s < kStageCount; ++s) clock.sums.nanos[s] += clock.frameNanos[s];
  clock.sums.frameNanos += stageClockNanos() - start;
  ++clock.sums.frames;
}
