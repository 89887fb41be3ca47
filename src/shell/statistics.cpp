#include "shell/statistics.h"

namespace {
constexpr uint32_t kTicksPerDay = 1573040;
}

uint32_t elapsedTicks(uint32_t startTicks, uint32_t endTicks) {
  if (endTicks < startTicks && startTicks < kTicksPerDay) return endTicks + kTicksPerDay - startTicks;
  return endTicks - startTicks;
}

double averageFramesPerSecond(uint32_t frameCount, uint32_t startTicks, uint32_t endTicks) {
  uint32_t elapsed = elapsedTicks(startTicks, endTicks);
  if (elapsed == 0) elapsed = 1;
  return static_cast<double>(frameCount) * 18.2 / static_cast<double>(elapsed);
}
