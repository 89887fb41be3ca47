// Small fixtures for the rasterizer tests: the six buffers on static storage, a
// ScreenVertex maker, calls of the four fillers by kind, and views of what they drew.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/buffers.h"
#include "raster/fillers.h"
#include "reference_raster.h"
#include "shading/shade_table.h"
#include "support/demo_fixture.h"

using reference::Filler;


constexpr Filler kAllFillers[] = {Filler::Env, Filler::Textured, Filler::BumpEnv, Filler::BumpTextured};

inline const char* fillerName(Filler f) {
  switch (f) {
    case Filler::Env: return "fillEnvTriangle";
    case Filler::Textured: return "fillTexturedTriangle";
    case Filler::BumpEnv: return "fillBumpEnvTriangle";
    default: return "fillBumpTexturedTriangle";
  }
}

namespace reference {
inline void PrintTo(Filler f, std::ostream* os) { *os << fillerName(f); }
}  // namespace reference

inline ScreenVertex vertex(int16_t x, int16_t y, int16_t tu = 0, int16_t tv = 0, int16_t eu = 0, int16_t ev = 0) {
  return ScreenVertex{x, y, 0, tu, tv, eu, ev};
}

inline std::string describe(const ScreenVertex& v) {
  return "(" + std::to_string(v.x) + "," + std::to_string(v.y) + " tu " + std::to_string(v.tu) + " tv " +
         std::to_string(v.tv) + " eu " + std::to_string(v.eu) + " ev " + std::to_string(v.ev) + ")";
}

inline void fillWith(Filler f, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  switch (f) {
    case Filler::Env: fillEnvTriangle(a, b, c, demoFillMaps()); break;
    case Filler::Textured: fillTexturedTriangle(a, b, c, demoFillMaps()); break;
    case Filler::BumpEnv: fillBumpEnvTriangle(a, b, c, demoFillMaps()); break;
    case Filler::BumpTextured: fillBumpTexturedTriangle(a, b, c, demoFillMaps()); break;
  }
}

// One scanline's pixels: columns from..to-1 of row `row` (row x 320 + column, mod 65536).
struct Span {
  int row, from, to;
  bool operator==(const Span&) const = default;
};

inline void PrintTo(const Span& s, std::ostream* os) { *os << "row " << s.row << " [" << s.from << "," << s.to << ")"; }

class RasterTest : public testing::Test {
 protected:
  void SetUp() override {
    attachTestBuffers();
    std::memcpy(savedShadeTable, state::tables.ShadeTable, sizeof state::tables.ShadeTable);
    // Every map byte 1 and every shade entry 1: a drawn pixel is 1, the rest stay 0
    // (a bump filler's pixel is 1 too, since a constant bumpMap pushes nothing).
    std::memset(state::buffers.envMap, 1, kBlockSize);
    std::memset(state::buffers.textureMap, 1, kBlockSize);
    std::memset(state::tables.ShadeTable, 1, sizeof state::tables.ShadeTable);
  }
  void TearDown() override { std::memcpy(state::tables.ShadeTable, savedShadeTable, sizeof state::tables.ShadeTable); }

  static void clearTarget() { std::memset(state::buffers.drawBuffer, 0, kBlockSize); }

  // The offsets of drawBuffer that are not 0.
  static std::vector<uint16_t> drawnOffsets() {
    std::vector<uint16_t> drawn;
    for (uint32_t i = 0; i < kBlockSize; ++i)
      if (state::buffers.drawBuffer[i] != 0) drawn.push_back(uint16_t(i));
    return drawn;
  }

  // The drawn pixels of the on-screen rows as runs per row, top to bottom.
  static std::vector<Span> drawnSpans() {
    std::vector<Span> spans;
    for (int row = 0; row < kScreenHeight; ++row) {
      for (int col = 0; col < kScreenWidth; ++col) {
        if (state::buffers.drawBuffer[row * kScreenWidth + col] == 0) continue;
        int end = col;
        while (end < kScreenWidth && state::buffers.drawBuffer[row * kScreenWidth + end] != 0) ++end;
        spans.push_back({row, col, end});
        col = end;
      }
    }
    return spans;
  }

  uint8_t savedShadeTable[kShadeTableSize];
};
