#include "machine/window/present_schedule.h"

namespace machine::window {

uint64_t refreshIntervalMicros(int refreshRateHz) {
  constexpr int kDefaultHz = 60;
  const int hz = refreshRateHz > 0 ? refreshRateHz : kDefaultHz;
  return 1000000 / static_cast<uint64_t>(hz);
}

}  // namespace machine::window
