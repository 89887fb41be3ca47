// The frame loop's rotation and key controls.
#pragma once
#include <cstdint>

constexpr int16_t kMinDistance = 200;
constexpr int16_t kMaxDistance = 2000;
constexpr int16_t kDistanceStep = 10;
constexpr int16_t kMaxSpeed = 25;

struct LoopSpeeds {
  int16_t speedX;
  int16_t speedY;
};

// The rotation speeds the frame loop starts with.
constexpr LoopSpeeds kStartSpeeds{3, -2};

// One rotation step; speeds never exceed 25, so one correction brings the angle back into 0..511.
int16_t advanceAngle(int16_t angle, int16_t speed);

// Acts on one key code; returns true for a quit key.
bool handleKey(uint8_t code, LoopSpeeds& speeds);
