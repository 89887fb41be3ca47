// A slow, literal model of the triangle walk and the four fillers, step by
// step, with every value held as a plain int and cut to 16 bits where the rules
// say so. The fillers must write exactly what it writes, byte for byte.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace reference {

enum class Filler { Env, Textured, BumpEnv, BumpTextured };

struct Maps {
  const uint8_t* env;
  const uint8_t* texture;
  const uint8_t* bump;
  const uint8_t* shadeTable;  // 4096 entries; the model reads texel x 128 + level unmasked
};

// One scanline of the walk as the model holds it before drawing: the row, both edges' x
// (10.6, 16 bits), the left chain's coordinates (8.8) and the first pixel's offset.
struct Scanline {
  int row, leftX, rightX;
  int tu, tv, eu, ev;
  int offset;  // 0..65535
  int pixels;  // right x >> 6 less left x >> 6; none drawn unless above 0
};

// trace, when given, receives every scanline the walk visits.
void fill(Filler filler, const ScreenVertex& first, const ScreenVertex& second, const ScreenVertex& third,
          const Maps& maps, uint8_t* target, std::vector<Scanline>* trace = nullptr);

// True when the bump fillers' own set-up drops the triangle (a width or a midHeight of 0)
// although the plain walk would draw it.
bool bumpSetUpDrops(const ScreenVertex& first, const ScreenVertex& second, const ScreenVertex& third);

}  // namespace reference
