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

// While the program waits for the person it sleeps until the page wakes it or the time it
// gave comes; the wait counts on the frames clock as the page's time, but for a hidden
// tab's beyond a frame's longest; a pause's never counts.
TEST_F(PageClockTest, AWaitForThePersonCountsOnTheFramesClockButAHiddenTabAndAPauseDoNot) {
  page().millisPerRead = 0;
  unsigned framesServed = 0;
  PageClock clock(PageTime::Frames, [&](bool frameNext) { framesServed += frameNext; });
  page().keysAtFrame = {{120, 'x'}};  // two seconds of frames at 60 Hz
  clock.idleUntilWoken();
  EXPECT_EQ(page().wakes, 1u) << "nothing but the key wakes it";
  EXPECT_EQ(framesServed, 1u) << "served once, before it sleeps";
  EXPECT_EQ(clock.nowMicros(), 2000000u);

  page().hiddenMillis = 5000;
  page().keysAtFrame = {{page().frames + 1, 'y'}};
  clock.idleUntilWoken();
  EXPECT_NEAR(double(clock.nowMicros()), 2000000 + 100000 + 1e6 / 60, 2) << "of the hidden five seconds a tenth counts";

  // Woken by the time it gave, a little after it.
  clock.idleUntilWoken(clock.nowMicros() + 50000);
  const uint64_t woken = clock.nowMicros();
  clock.idleUntilWoken(woken + 30000);
  EXPECT_GE(clock.nowMicros(), woken + 30000);
  EXPECT_LE(clock.nowMicros(), woken + 32000);

  // Paused half a second, hidden or not: the clock stands as it was.
  for (const double hidden : {0.0, 500.0}) {
    page().hiddenMillis = hidden;
    page().keysAtFrame = {{page().frames + 30, 'z'}};
    const uint64_t before = clock.idleMicros();
    clock.pauseUntilWoken();
    EXPECT_EQ(clock.idleMicros(), before) << hidden;
  }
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
