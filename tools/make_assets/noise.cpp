#include "noise.h"

#include <cmath>

namespace assetkit {

namespace {

int32_t wrap(int32_t k, int32_t period) {
  int32_t r = k % period;
  return r < 0 ? r + period : r;
}

// Quintic fade: zero first and second derivative at the lattice points, so no creases.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

uint32_t hash2(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
  // murmur3 finaliser
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

double unitHash(int32_t x, int32_t y, uint32_t seed) { return (hash2(x, y, seed) >> 8) * (1.0 / 16777216.0); }

double valueNoise(double x, double y, int period, uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int32_t x0 = wrap(static_cast<int32_t>(fx), period);
  const int32_t y0 = wrap(static_cast<int32_t>(fy), period);
  const int32_t x1 = wrap(x0 + 1, period);
  const int32_t y1 = wrap(y0 + 1, period);
  const double tx = fade(x - fx);
  const double ty = fade(y - fy);
  const double top = lerp(unitHash(x0, y0, seed), unitHash(x1, y0, seed), tx);
  const double bottom = lerp(unitHash(x0, y1, seed), unitHash(x1, y1, seed), tx);
  return lerp(top, bottom, ty);
}

double fractalNoise(double u, double v, int basePeriod, int octaves, uint32_t seed) {
  double sum = 0;
  double weight = 1;
  double total = 0;
  int period = basePeriod;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += weight * valueNoise(u * period, v * period, period, seed + 101u * static_cast<uint32_t>(octave));
    total += weight;
    weight *= 0.5;
    period *= 2;
  }
  return sum / total;
}

CellDistances cellular(double u, double v, int cells, uint32_t seed) {
  const double x = u * cells;
  const double y = v * cells;
  const int32_t cx = static_cast<int32_t>(std::floor(x));
  const int32_t cy = static_cast<int32_t>(std::floor(y));
  CellDistances result{1e9, 1e9, 0};
  for (int32_t dy = -2; dy <= 2; ++dy) {
    for (int32_t dx = -2; dx <= 2; ++dx) {
      const int32_t kx = cx + dx;
      const int32_t ky = cy + dy;
      const int32_t wx = wrap(kx, cells);
      const int32_t wy = wrap(ky, cells);
      // one feature point per cell, jittered inside it; the wrapped cell gives the
      // same point, so the pattern repeats with the unit square
      const double px = kx + 0.1 + 0.8 * unitHash(wx, wy, seed);
      const double py = ky + 0.1 + 0.8 * unitHash(wx, wy, seed + 7u);
      const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < result.nearest) {
        result.second = result.nearest;
        result.nearest = d;
        result.nearestId = hash2(wx, wy, seed + 13u);
      } else if (d < result.second) {
        result.second = d;
      }
    }
  }
  return result;
}

}  // namespace assetkit
