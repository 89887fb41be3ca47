// The 4:3 area of the window and the whole multiple the picture is repeated to first.
#include "machine/window/letterbox.h"

#include <gtest/gtest.h>

using machine::window::integerMultiple;
using machine::window::letterbox;
using machine::window::Rect;
using machine::window::Size;

TEST(Letterbox, A43WindowIsFilled) {
  EXPECT_EQ(letterbox({640, 480}), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(letterbox({960, 720}), (Rect{0, 0, 960, 720}));
  EXPECT_EQ(letterbox({320, 240}), (Rect{0, 0, 320, 240}));
}

TEST(Letterbox, AWideWindowHasBarsLeftAndRight) {
  EXPECT_EQ(letterbox({1920, 1080}), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(letterbox({1000, 600}), (Rect{100, 0, 800, 600}));
  EXPECT_EQ(letterbox({2560, 1440}), (Rect{320, 0, 1920, 1440}));
  // 4/3 of 1001 is 1334.67: the nearest whole width, the odd pixel of the bars on the right.
  EXPECT_EQ(letterbox({1600, 1001}), (Rect{132, 0, 1335, 1001}));
}

TEST(Letterbox, ATallWindowHasBarsAboveAndBelow) {
  EXPECT_EQ(letterbox({640, 700}), (Rect{0, 110, 640, 480}));
  EXPECT_EQ(letterbox({800, 1280}), (Rect{0, 340, 800, 600}));
  EXPECT_EQ(letterbox({641, 600}), (Rect{0, 59, 641, 481}));
}

TEST(Letterbox, TinyAndEmptyWindows) {
  EXPECT_EQ(letterbox({0, 0}), Rect{});
  EXPECT_EQ(letterbox({-5, 100}), Rect{});
  EXPECT_EQ(letterbox({1, 1}), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(letterbox({4, 3}), (Rect{0, 0, 4, 3}));
}

TEST(Letterbox, TheAreaIsAlways43WithinAPixel) {
  for (int w = 1; w <= 400; w += 7)
    for (int h = 1; h <= 400; h += 11) {
      const Rect r = letterbox({w, h});
      EXPECT_LE(r.x + r.width, w);
      EXPECT_LE(r.y + r.height, h);
      EXPECT_TRUE(r.width == w || r.height == h);
      EXPECT_LE(std::abs(r.width * 3 - r.height * 4), 4) << w << " x " << h;
    }
}

TEST(IntegerMultiple, TheSmallestWholeMultipleCoveringTheArea) {
  const Size noLimit{0, 0};
  // Mode 13h in a 640 x 480 area: 2 across, 3 down (600 rows scaled down to 480).
  EXPECT_EQ(integerMultiple({320, 200}, {640, 480}, noLimit), (Size{640, 600}));
  EXPECT_EQ(integerMultiple({320, 200}, {960, 720}, noLimit), (Size{960, 800}));
  EXPECT_EQ(integerMultiple({320, 200}, {1440, 1080}, noLimit), (Size{1600, 1200}));
  // Text mode: 720 x 400 in 960 x 720 is 2 x 2.
  EXPECT_EQ(integerMultiple({720, 400}, {960, 720}, noLimit), (Size{1440, 800}));
  EXPECT_EQ(integerMultiple({720, 400}, {720, 540}, noLimit), (Size{720, 800}));
}

TEST(IntegerMultiple, NeverBelowTheSourceAndWithinTheTextureLimit) {
  EXPECT_EQ(integerMultiple({720, 400}, {320, 240}, {0, 0}), (Size{720, 400}));
  EXPECT_EQ(integerMultiple({320, 200}, {0, 0}, {0, 0}), (Size{320, 200}));
  EXPECT_EQ(integerMultiple({320, 200}, {2880, 2160}, {2048, 2048}), (Size{1920, 2000}));
  EXPECT_EQ(integerMultiple({320, 200}, {2880, 2160}, {100, 100}), (Size{320, 200}));
}
