#include "shell/statistics.h"

namespace {
constexpr uint64_t kTicksPerDay = 1573040;
}

uint64_t elapsedTicks(TickReading start, TickReading end) {
  const uint64_t days = static_cast<uint32_t>(end.midnights - start.midnights);
  return days * kTicksPerDay + end.ticks - start.ticks;
}

double averageFramesPerSecond(uint32_t frameCount, TickReading start, TickReading end) {
  uint64_t elapsed = elapsedTicks(start, end);
  if (elapsed == 0) elapsed = 1;
  return static_cast<double>(frameCount) * 18.2 / static_cast<double>(elapsed);
}
