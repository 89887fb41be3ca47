#include <gtest/gtest.h>

#include "shell/controls.h"
#include "shell/demo_state.h"
#include "shell/statistics.h"

TEST(Controls, AnglesWrapIntoOneTurn) {
  const struct {
    int16_t angle, speed, expected;
  } cases[] = {{510, 3, 1}, {2, -3, 511}, {0, 0, 0}, {511, 1, 0}, {0, -1, 511}, {487, 25, 0}, {24, -25, 511}};
  for (const auto& c : cases) EXPECT_EQ(advanceAngle(c.angle, c.speed), c.expected) << c.angle << " + " << c.speed;
}

TEST(Controls, DistanceStaysWithin200And2000) {
  LoopSpeeds speeds{3, -2};
  state::demo.view.viewDistance = 200;
  handleKey('z', speeds);
  EXPECT_EQ(state::demo.view.viewDistance, 200);
  for (int i = 0; i < 180; ++i) handleKey('a', speeds);
  EXPECT_EQ(state::demo.view.viewDistance, 2000);
  handleKey('a', speeds);
  EXPECT_EQ(state::demo.view.viewDistance, 2000);
  handleKey('z', speeds);
  EXPECT_EQ(state::demo.view.viewDistance, 1990);
  state::demo.view.viewDistance = 200;
}

TEST(Controls, SpeedsStayWithin25) {
  const struct {
    uint8_t key;
    int16_t LoopSpeeds::*speed;
    int16_t start, expected;
  } cases[] = {{'d', &LoopSpeeds::speedX, 25, 25},   {'d', &LoopSpeeds::speedX, 3, 4},
               {'f', &LoopSpeeds::speedX, -25, -25}, {'f', &LoopSpeeds::speedX, 3, 2},
               {'c', &LoopSpeeds::speedY, 25, 25},   {'c', &LoopSpeeds::speedY, -2, -1},
               {'v', &LoopSpeeds::speedY, -25, -25}, {'v', &LoopSpeeds::speedY, -2, -3}};
  for (const auto& c : cases) {
    LoopSpeeds speeds{0, 0};
    speeds.*c.speed = c.start;
    handleKey(c.key, speeds);
    EXPECT_EQ(speeds.*c.speed, c.expected) << c.key << " from " << c.start;
  }
}

TEST(Controls, QuitKeysAndToggles) {
  LoopSpeeds speeds{3, -2};
  EXPECT_TRUE(handleKey(27, speeds));
  EXPECT_TRUE(handleKey('q', speeds));
  EXPECT_FALSE(handleKey('Q', speeds));
  EXPECT_FALSE(handleKey(0, speeds));
  state::demo.view.rotateOn = 1;
  state::demo.view.bumpOn = 0;
  state::demo.view.fillOn = 1;
  handleKey(' ', speeds);
  handleKey('b', speeds);
  handleKey('s', speeds);
  EXPECT_EQ(state::demo.view.rotateOn, 0);
  EXPECT_EQ(state::demo.view.bumpOn, 1);
  EXPECT_EQ(state::demo.view.fillOn, 0);
  handleKey(' ', speeds);
  handleKey('b', speeds);
  handleKey('s', speeds);
  EXPECT_EQ(state::demo.view.rotateOn, 1);
  EXPECT_EQ(state::demo.view.bumpOn, 0);
  EXPECT_EQ(state::demo.view.fillOn, 1);
  EXPECT_EQ(speeds.speedX, 3);
  EXPECT_EQ(speeds.speedY, -2);
}

TEST(Statistics, AverageOverTicksAcrossAnyNumberOfMidnights) {
  constexpr uint64_t kDay = 1573040;
  struct Case {
    TickReading start, end;
    uint64_t elapsed;
  };
  for (const Case& c : {Case{{0, 1000}, {0, 1182}, 182},
                        // Across midnight the counter restarted at 0.
                        Case{{0, 1573030}, {1, 10}, 20},
                        // Over a day: the end reads above the start, a day later.
                        Case{{0, 100}, {1, 39637}, kDay + 39537},
                        Case{{0, 1573030}, {3, 10}, 2 * kDay + 20},
                        Case{{7, 0}, {47, 0}, 40 * kDay},
                        // The count of midnights itself wraps after 2^32 of them.
                        Case{{0xFFFFFFFF, 5}, {0, 6}, kDay + 1}}) {
    EXPECT_EQ(elapsedTicks(c.start, c.end), c.elapsed) << c.start.midnights << ":" << c.start.ticks;
  }
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(182, {0, 1000}, {0, 1182}), 18.2);
  // 6.2 million frames at 70 a second, over a day: about 70, not the rate of the part after a day.
  EXPECT_NEAR(averageFramesPerSecond(6200000, {0, 0}, {1, 39600}), 70.0, 0.1);
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(364, {0, 1573030}, {1, 10}), 364 * 18.2 / 20);
}

TEST(Statistics, ARunShorterThanATickCountsAsOneTickAndCountsAreUnsigned) {
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(70, {0, 0}, {0, 1}), 70 * 18.2);
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(5, {2, 77}, {2, 77}), 5 * 18.2);
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(0, {0, 77}, {0, 77}), 0.0);
  EXPECT_DOUBLE_EQ(averageFramesPerSecond(4000000000u, {0, 0}, {0, 1}), 4000000000.0 * 18.2);
}
