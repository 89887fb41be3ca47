// At most one picture per display refresh, on a fixed grid.
#include "machine/window/present_schedule.h"

#include <gtest/gtest.h>

#include "machine/pc/backend_interface.h"

using machine::window::PresentSchedule;
using machine::window::refreshIntervalMicros;

namespace {

// Presents when due at every pass of a loop paced to the 70 Hz refresh, for one second.
int presentsInASecondOf70HzPasses(uint64_t interval) {
  PresentSchedule schedule(interval);
  int presents = 0;
  for (uint64_t pass = 0; pass < 70; ++pass) {
    const uint64_t now = machine::refreshStartMicros(pass);
    if (!schedule.due(now)) continue;
    schedule.presented(now);
    ++presents;
  }
  return presents;
}

}  // namespace

TEST(PresentSchedule, SeventyHertzPassesOnASixtyHertzDisplayGiveSixtyPictures) {
  EXPECT_EQ(presentsInASecondOf70HzPasses(refreshIntervalMicros(60)), 60);
}

TEST(PresentSchedule, AFasterDisplayShowsEveryPass) {
  EXPECT_EQ(presentsInASecondOf70HzPasses(refreshIntervalMicros(144)), 70);
}

TEST(PresentSchedule, UnthrottledPassesStillGiveOnePicturePerRefresh) {
  PresentSchedule schedule(refreshIntervalMicros(60));
  int presents = 0;
  for (uint64_t now = 0; now < 1000000; now += 250) {  // 4000 passes a second
    if (!schedule.due(now)) continue;
    schedule.presented(now);
    ++presents;
  }
  EXPECT_EQ(presents, 60);
}

TEST(PresentSchedule, AfterAStallTheGridStartsAgainFromNow) {
  PresentSchedule schedule(10000);
  EXPECT_TRUE(schedule.due(0));
  schedule.presented(0);
  EXPECT_FALSE(schedule.due(9999));
  EXPECT_TRUE(schedule.due(10000));
  schedule.presented(500000);
  EXPECT_EQ(schedule.nextMicros(), 510000u);
}

TEST(PresentSchedule, UnknownRefreshRatesCountAsSixtyHertz) {
  EXPECT_EQ(refreshIntervalMicros(0), 16666u);
  EXPECT_EQ(refreshIntervalMicros(60), 16666u);
  EXPECT_EQ(refreshIntervalMicros(75), 13333u);
}
