#include "platform/stage_clock.h"

#include <chrono>

bool state::stageClockOn = false;
StageTimes state::stageTimes;
uint64_t state::frameStageNanos[kStageCount] = {};

uint64_t stageClockNanos() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const uint64_t nanos = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  return nanos != 0 ? nanos : 1;
}

StageTimes takeStageTimes() {
  const StageTimes taken = state::stageTimes;
  state::stageTimes = StageTimes{};
  return taken;
}

void beginFrame() {
  for (uint64_t& nanos : state::frameStageNanos) nanos = 0;
}

void endFrame(uint64_t start) {
  StageTimes& sums = state::stageTimes;
  for (int s = 0; s < kStageCount; ++s) sums.nanos[s] += state::frameStageNanos[s];
  sums.frameNanos += stageClockNanos() - start;
  ++sums.frames;
}
