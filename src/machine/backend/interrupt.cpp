#include "machine/backend/interrupt.h"

#include <signal.h>

#include <atomic>

namespace machine {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free counter");
struct sigaction previous[kSignalCount];
bool caught = false;

void onInterrupt(int) { pending.fetch_add(1); }

}  // namespace

void catchInterrupts() {
  if (caught) return;
  struct sigaction action{};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    // A signal the shell told us to ignore (a background job's Ctrl+C, nohup's SIGHUP) stays ignored.
    sigaction(kSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  caught = true;
}

void releaseInterrupts() {
  if (!caught) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  caught = false;
}

bool takeInterrupt() {
  int count = pending.load();
  while (count > 0 && !pending.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0;
}

}  // namespace machine
