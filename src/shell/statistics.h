// The average frame rate printed at exit.
#pragma once
#include <cstdint>

// Ticks from start to end of the 18.2 Hz counter, which restarts at 0 at midnight.
uint32_t elapsedTicks(uint32_t startTicks, uint32_t endTicks);

// frames x 18.2 / elapsed ticks. Under one whole tick the rate is at least what one tick
// would give, so a run shorter than a tick is reported as if it lasted one.
double averageFramesPerSecond(uint32_t frameCount, uint32_t startTicks, uint32_t endTicks);
