// The clock of the window and terminal backends: real time that serves the backend while it waits.
#include "machine/backend/serving_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using machine::ServingClock;

TEST(ServingClock, ServesTheBackendWhenItAsksWhileWaiting) {
  std::vector<uint64_t> serves;
  ServingClock* self = nullptr;
  ServingClock clock([&] {
    serves.push_back(self->nowMicros());
    return serves.back() + 2000;  // again in 2 ms
  });
  self = &clock;
  const uint64_t start = clock.nowMicros();
  clock.waitUntil(start + 20000);
  EXPECT_GE(clock.nowMicros(), start + 20000);
  ASSERT_FALSE(serves.empty());
  // A serve that came before the end asked for another: the wait gave it.
  if (serves.front() < start + 20000) {
    EXPECT_GE(serves.size(), 2u);
  }
  // Each serve came when it was asked for, or later on a loaded machine, never before:
  // the clock sleeps between serves rather than spinning (only the serve at the end of
  // the wait may come sooner).
  for (size_t i = 1; i + 1 < serves.size(); ++i) EXPECT_GE(serves[i] - serves[i - 1], 2000u) << i;
  EXPECT_LE(serves.size(), 11u);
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
  // Sleeping would take the whole ten seconds, however quick or loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_GE(clock.nowMicros(), start + 10000000);
}
