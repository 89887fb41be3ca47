// The clock of the web page: frames pacing at 70 Hz on any display, a hidden tab, the
// virtual time of scripts and the real clock of speed=max, against a fake page.
#include "machine/web/page_clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fake_page.h"
#include "machine/pc/backend_interface.h"

using fake_page::page;
using machine::refreshStartMicros;
using machine::web::PageClock;
using machine::web::PageTime;

namespace {

class PageClockTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_page::resetPage(); }
};

TEST_F(PageClockTest, SeventyRefreshesTakeOneSecondOfAnimationFramesAtAnyDisplayRate) {
  for (const int rate : {30, 60, 75, 144}) {
    fake_page::resetPage();
    page().frameMillis = 1000.0 / rate;
    unsigned serves = 0;
    unsigned servesBeforeAFrame = 0;
    PageClock clock(PageTime::Frames, [&](bool frameNext) {
      ++serves;
      if (frameNext) ++servesBeforeAFrame;
    });
    for (uint64_t refresh = 1; refresh <= 70; ++refresh) {
      clock.waitUntil(refreshStartMicros(refresh));
      EXPECT_EQ(clock.nowMicros(), refreshStartMicros(refresh)) << rate << " Hz";
    }
    EXPECT_NEAR(page().frames, rate, 1) << rate << " Hz";
    // The backend is served, and so shows the screen, before every animation frame it waits for.
    EXPECT_EQ(servesBeforeAFrame, page().frames) << rate << " Hz";
    EXPECT_EQ(page().tasks, 0u);
    EXPECT_TRUE(page().timers.empty());
  }
}

TEST_F(PageClockTest, AfterAHiddenTabTheFramesClockGoesOnWithoutRunningTheMissedRefreshes) {
  PageClock clock(PageTime::Frames, [](bool) {});
  for (uint64_t refresh = 1; refresh <= 10; ++refresh) clock.waitUntil(refreshStartMicros(refresh));
  page().lateFrameMillis = 5000;  // no animation frame for five seconds
  clock.waitUntil(refreshStartMicros(11));
  const unsigned framesAfterTheGap = page().frames;
  uint64_t refresh = 12;
  while (page().frames == framesAfterTheGap) clock.waitUntil(refreshStartMicros(refresh++));
  // A tenth of a second's refreshes at most (7) run at once, not the 350 of five seconds.
  EXPECT_LE(refresh - 13, 8u);
}

TEST_F(PageClockTest, VirtualTimeJumpsToEveryWaitAndGivesTheBrowserItsThreadBetweenSlices) {
  page().millisPerRead = 0;
  PageClock clock(PageTime::Virtual, [](bool) {});
  EXPECT_EQ(clock.ticksAtStart(), 0u);
  clock.waitUntil(5000000);
  EXPECT_EQ(clock.nowMicros(), 5000000u);
  EXPECT_EQ(page().frames, 0u);
  EXPECT_EQ(page().tasks, 0u);
  page().millis += 4;  // the program computed for 4 ms: the slice is not over
  clock.breathe();
  EXPECT_EQ(page().tasks, 0u);
  page().millis += 7;
  clock.breathe();
  EXPECT_EQ(page().tasks, 1u);
  clock.breathe();
  EXPECT_EQ(page().tasks, 1u);
  EXPECT_EQ(clock.nowMicros(), 5000000u);
}

TEST_F(PageClockTest, TheRealClockSleepsOnATimerAndSpinsOnlyTheLastMoment) {
  page().millisPerRead = 0.01;
  unsigned serves = 0;
  PageClock clock(PageTime::Real, [&](bool frameNext) {
    EXPECT_FALSE(frameNext);
    ++serves;
  });
  const uint64_t target = clock.nowMicros() + 14000;  // a refresh ahead
  clock.waitUntil(target);
  EXPECT_GE(clock.nowMicros(), target);
  EXPECT_LT(clock.nowMicros(), target + 1000);
  ASSERT_EQ(page().timers.size(), 1u);
  EXPECT_NEAR(page().timers[0], 13, 0.1);
  EXPECT_EQ(serves, 1u);  // before the browser got its thread

  const uint64_t soon = clock.nowMicros() + 500;
  clock.waitUntil(soon);
  EXPECT_GE(clock.nowMicros(), soon);
  EXPECT_EQ(page().timers.size(), 1u);  // too short for a timer
  EXPECT_EQ(page().frames, 0u);
}

}  // namespace
