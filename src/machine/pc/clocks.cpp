#include "machine/pc/clocks.h"

#include <ctime>
#include <thread>

namespace machine {

uint64_t ticksIn(uint64_t micros) {
  // The counter is driven by the timer's 1193182 Hz input divided by 65536.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(micros) * 1193182) / (65536ULL * 1000000ULL));
}

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const uint64_t secondsToday = local.tm_hour * 3600ULL + local.tm_min * 60ULL + local.tm_sec;
  startTicks_ = static_cast<uint32_t>(ticksIn(secondsToday * 1000000ULL) % kTicksPerDay);
}

uint64_t RealClock::nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::waitUntil(uint64_t micros) {
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(micros));
}

}  // namespace machine
