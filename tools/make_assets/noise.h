// Small deterministic noise functions for the generated images: integer hashing,
// value noise and cellular noise, all periodic so that the maps tile.
#pragma once
#include <cstdint>

namespace assetkit {

// A 32-bit avalanche hash of two lattice coordinates and a seed.
uint32_t hash2(int32_t x, int32_t y, uint32_t seed);

// hash2 as a real number in [0, 1).
double unitHash(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1) on a lattice of `period` cells per unit square side,
// repeating every `period` cells; x and y are in lattice cells.
double valueNoise(double x, double y, int period, uint32_t seed);

// Sum of `octaves` value-noise layers, each twice the frequency and half the weight
// of the one before, normalised to [0, 1); u and v in [0, 1) tile with period 1.
double fractalNoise(double u, double v, int basePeriod, int octaves, uint32_t seed);

// Distances to the nearest and second-nearest feature point of a periodic cellular
// pattern with `cells` x `cells` cells over the unit square (u, v in [0, 1)),
// in units of one cell.
struct CellDistances {
  double nearest;
  double second;
  uint32_t nearestId;  // stable identity of the nearest point's cell
};
CellDistances cellular(double u, double v, int cells, uint32_t seed);

}  // namespace assetkit
