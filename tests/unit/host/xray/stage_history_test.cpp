// The stage times the X-ray keeps: the last frames in order past the ring's wrap, the
// mean of the last few, and sums of several frames taken as their mean.
#include "host/xray/stage_history.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// A frame whose every stage took k microseconds and the whole frame 10 k.
StageTimes frameOf(int k, uint32_t frames = 1) {
  StageTimes t;
  for (uint64_t& nanos : t.nanos) nanos = uint64_t(k) * 1000 * frames;
  t.frameNanos = uint64_t(k) * 10000 * frames;
  t.frames = frames;
  return t;
}

TEST(StageHistory, KeepsTheLastFramesInOrderAcrossTheWrapAndMeansTheLastOnes) {
  StageHistory h;
  EXPECT_EQ(h.size(), 0);
  EXPECT_EQ(h.mean(kMeanFrames).frameMicros, 0) << "no frame, no mean";
  h.add(StageTimes{});  // no frame drawn with the clock on: nothing to keep
  EXPECT_EQ(h.size(), 0);

  struct Case {
    int added;          // frames 1..added, frame k taking k
    int oldest, newest; // the frames kept
    int meanOf;         // the mean asked for
    double mean;        // of the whole frame
  };
  const Case cases[] = {
      {1, 1, 1, kMeanFrames, 10},
      {10, 1, 10, 4, 10 * 8.5},                        // frames 7..10
      {StageHistory::kKept, 1, StageHistory::kKept, 1, 10.0 * StageHistory::kKept},
      {StageHistory::kKept + 5, 6, StageHistory::kKept + 5, kMeanFrames, 10 * (StageHistory::kKept + 5 - 31.5)},
      {3 * StageHistory::kKept + 7, 2 * StageHistory::kKept + 8, 3 * StageHistory::kKept + 7, 2,
       10 * (3 * StageHistory::kKept + 6.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    StageHistory history;
    for (int k = 1; k <= c.added; ++k) history.add(frameOf(k));
    ASSERT_EQ(history.size(), c.newest - c.oldest + 1);
    EXPECT_DOUBLE_EQ(history.at(0).frameMicros, 10.0 * c.oldest);
    EXPECT_DOUBLE_EQ(history.at(history.size() - 1).frameMicros, 10.0 * c.newest);
    for (int i = 1; i < history.size(); ++i)
      ASSERT_DOUBLE_EQ(history.at(i).frameMicros - history.at(i - 1).frameMicros, 10) << "in order at " << i;
    const StageFrame mean = history.mean(c.meanOf);
    EXPECT_NEAR(mean.frameMicros, c.mean, 1e-9);
    for (double us : mean.micros) EXPECT_NEAR(us, c.mean / 10, 1e-9);
  }
}

TEST(StageHistory, SumsOfSeveralFramesCountAsTheirMeanAndClearingForgetsAll) {
  StageHistory h;
  h.add(frameOf(3, 4));  // four frames of 3 us a stage and 30 in all, summed
  ASSERT_EQ(h.size(), 1);
  EXPECT_DOUBLE_EQ(h.at(0).frameMicros, 30);
  EXPECT_DOUBLE_EQ(h.at(0).micros[size_t(Stage::Walk)], 3);
  h.clear();
  EXPECT_EQ(h.size(), 0);
  h.add(frameOf(5));
  ASSERT_EQ(h.size(), 1);
  EXPECT_DOUBLE_EQ(h.at(0).frameMicros, 50) << "after clearing, the newest frame is the only one";
}

}  // namespace
}  // namespace host
