// The average frame rate printed at exit.
#pragma once
#include <cstdint>

#include "platform/pc.h"

// Ticks from start to end of the 18.2 Hz counter, over every midnight between them.
uint64_t elapsedTicks(TickReading start, TickReading end);

// frames x 18.2 / elapsed ticks. Under one whole tick the rate is at least what one tick
// would give, so a run shorter than a tick is reported as if it lasted one.
double averageFramesPerSecond(uint32_t frameCount, TickReading start, TickReading end);
