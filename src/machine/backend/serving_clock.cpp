#include "machine/backend/serving_clock.h"

#include <algorithm>

namespace machine {

void ServingClock::waitUntil(uint64_t micros) {
  for (;;) {
    const uint64_t serveAgain = serve_();
    const uint64_t now = nowMicros();
    if (now >= micros) return;
    if (skipping_) {
      skipped_ += micros - now;
      return;
    }
    // Sleeps, in steps no longer than the window can wait to be served.
    real_.waitUntil(std::min(micros, std::max(serveAgain, now + 1)) - skipped_ + leftOut_);
  }
}

}  // namespace machine
