// The clock of the window and terminal backends: real time that serves the backend while it waits.
#include "machine/serving_clock.h"

#include <gtest/gtest.h>

using machine::ServingClock;

TEST(ServingClock, ServesTheBackendWhenItAsksWhileWaiting) {
  int serves = 0;
  ServingClock* self = nullptr;
  ServingClock clock([&] {
    ++serves;
    return self->nowMicros() + 2000;  // again in 2 ms
  });
  self = &clock;
  const uint64_t start = clock.nowMicros();
  clock.waitUntil(start + 20000);
  EXPECT_GE(clock.nowMicros(), start + 20000);
  // About ten: every 2 ms of the 20. A loaded machine may wake late from a sleep, but
  // never early, so the count can only fall short of ten, never pass eleven.
  EXPECT_GE(serves, 2);
  EXPECT_LE(serves, 11);  // sleeping between, not spinning
}

TEST(ServingClock, ServesOnceEvenWhenTheTimeHasCome) {
  int serves = 0;
  ServingClock clock([&] {
    ++serves;
    return UINT64_MAX;
  });
  clock.waitUntil(0);
  EXPECT_EQ(serves, 1);
}

TEST(ServingClock, AfterAQuitWaitsPassAtOnceAndTimeMovesOn) {
  ServingClock clock([] { return UINT64_MAX; });
  clock.skipWaits();
  const auto before = std::chrono::steady_clock::now();
  const uint64_t start = clock.nowMicros();
  clock.waitUntil(start + 10000000);  // ten seconds
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_GE(clock.nowMicros(), start + 10000000);
}
