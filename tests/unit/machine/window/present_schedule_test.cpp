// Which passes of the 70 Hz frame loop reach the display, and when.
#include "machine/window/present_schedule.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

#include "machine/pc/backend_interface.h"

using machine::refreshStartMicros;
using machine::window::PresentSchedule;
using machine::window::refreshIntervalMicros;

namespace {

constexpr uint64_t kDrawMicros = 40;      // from a pass's refresh to its picture being ready
constexpr uint64_t kLatencyMicros = 150;  // from the display's refresh to the present coming back
constexpr uint64_t kTenSeconds = 10000000;

struct Display {
  uint64_t interval, phase;  // refreshes at phase + k * interval
  uint64_t refreshAtOrAfter(uint64_t t) const {
    return t <= phase ? phase : phase + (t - phase + interval - 1) / interval * interval;
  }
};

// Ten seconds of the paced frame loop on a display whose presents wait for its refresh.
struct VsyncRun {
  std::map<uint64_t, uint64_t> passFrom;  // refresh -> the pass shown from it on
  uint64_t heldBackMost = 0;              // the longest a present ran past the next pass's start
};

VsyncRun runOnVsyncDisplay(uint64_t scheduleInterval, const Display& display) {
  PresentSchedule schedule(scheduleInterval);
  VsyncRun run;
  for (uint64_t pass = 0; refreshStartMicros(pass) < kTenSeconds; ++pass) {
    const uint64_t now = refreshStartMicros(pass) + kDrawMicros, nextPass = refreshStartMicros(pass + 1);
    if (!schedule.showsPicture(now, nextPass)) continue;
    const uint64_t refresh = display.refreshAtOrAfter(now), end = refresh + kLatencyMicros;
    // The first picture gives the grid its phase; it may wait up to a whole refresh.
    if (end > nextPass && pass > 0) run.heldBackMost = std::max(run.heldBackMost, end - nextPass);
    run.passFrom[refresh] = pass;
    schedule.presented(now, end, true);
  }
  return run;
}

// The last pass whose picture was ready by this time.
uint64_t lastReadyPass(uint64_t micros) {
  uint64_t pass = 0;
  while (refreshStartMicros(pass + 1) + kDrawMicros <= micros) ++pass;
  return pass;
}

}  // namespace

// Each refresh shows the last pass drawn before it (or, when a pass came just before
// the refresh, the one before that): on a slower display one pass in a few is never
// shown, on a faster one each is shown for as few refreshes as the rates allow, and a
// present never holds the loop back by more than the schedule allows.
TEST(PresentSchedule, OnAVsyncDisplayEachRefreshShowsTheLastPassDrawnBeforeIt) {
  struct Case {
    int hz;  // what the display says
    Display display;
  } cases[] = {
      {60, {16666, 0}},   {60, {16666, 7000}}, {60, {16683, 3000}},  // a 59.94 Hz display that says 60
      {75, {13333, 5000}}, {120, {8333, 1000}}, {144, {6944, 2500}}, {144, {6944, 6900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, a refresh every " << c.display.interval << " us from "
                                    << c.display.phase);
    const VsyncRun run = runOnVsyncDisplay(refreshIntervalMicros(c.hz), c.display);
    EXPECT_LE(run.heldBackMost, PresentSchedule::kLateMicros);
    std::map<int, int> holds;  // refreshes a pass stayed on screen -> how many passes
    uint64_t previous = UINT64_MAX;
    int held = 0, wrong = 0;
    for (uint64_t refresh = c.display.refreshAtOrAfter(100000); refresh < kTenSeconds - 100000;
         refresh += c.display.interval) {
      const uint64_t shown = std::prev(run.passFrom.upper_bound(refresh))->second;
      if (shown != lastReadyPass(refresh) && shown != lastReadyPass(refresh - PresentSchedule::kLateMicros))
        ++wrong;
      if (shown == previous) {
        ++held;
      } else {
        if (previous != UINT64_MAX) ++holds[held];
        previous = shown;
        held = 1;
      }
    }
    EXPECT_EQ(wrong, 0);
    const int fewest = c.hz <= 70 ? 1 : c.hz / 70, most = c.hz <= 70 ? 1 : (c.hz + 69) / 70;
    EXPECT_GE(holds.begin()->first, fewest);
    EXPECT_LE(holds.rbegin()->first, most);
  }
}

// Without vsync the grid keeps the phase of its first picture: a 60 Hz display gets 60
// pictures of the 70 a second, one at 144 Hz gets every pass.
TEST(PresentSchedule, WithoutVsyncTheLoopShowsOnePassPerRefreshAtMost) {
  for (const auto& [hz, pictures] : {std::pair{60, 60}, std::pair{75, 70}, std::pair{144, 70}}) {
    PresentSchedule schedule(refreshIntervalMicros(hz));
    int shown = 0;
    for (uint64_t pass = 1; pass <= 70; ++pass) {
      const uint64_t now = refreshStartMicros(pass) + kDrawMicros;
      if (!schedule.showsPicture(now, refreshStartMicros(pass + 1))) continue;
      schedule.presented(now, now + 300, false);
      ++shown;
    }
    EXPECT_NEAR(shown, pictures, 1) << hz << " Hz";
  }
}

TEST(PresentSchedule, OutsideTheLoopPicturesGoOncePerRefresh) {
  PresentSchedule schedule(refreshIntervalMicros(60));
  int presents = 0;
  // 4000 changes a second; the refresh at 1 s itself would take its picture just before
  for (uint64_t now = 0; now < 1000000 - PresentSchedule::kLeadMicros; now += 250) {
    if (!schedule.due(now)) continue;
    schedule.presented(now, now + 100, false);
    ++presents;
  }
  EXPECT_EQ(presents, 60);
}

TEST(PresentSchedule, AfterAStallTheGridGoesOnFromThePicturesOwnRefresh) {
  PresentSchedule schedule(10000);
  EXPECT_TRUE(schedule.due(0));
  schedule.presented(0, 50, false);
  EXPECT_FALSE(schedule.due(10000 - PresentSchedule::kLeadMicros - 1));
  EXPECT_TRUE(schedule.due(10000 - PresentSchedule::kLeadMicros));
  schedule.presented(503000, 503100, false);  // the grid's refresh after it is 510000
  EXPECT_EQ(schedule.nextMicros(), 520000u - PresentSchedule::kLeadMicros);
  schedule.presented(523000, 527200, true);  // a vsync display refreshes at 7200 past
  EXPECT_EQ(schedule.refreshAtOrAfter(530000), 537200u);
}

TEST(PresentSchedule, UnknownRefreshRatesCountAsSixtyHertz) {
  EXPECT_EQ(refreshIntervalMicros(0), 16666u);
  EXPECT_EQ(refreshIntervalMicros(60), 16666u);
  EXPECT_EQ(refreshIntervalMicros(75), 13333u);
}
