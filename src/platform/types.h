// Types shared by every part of the demo.
#pragma once
#include <cstdint>

// One per object vertex. The field order is part of the data layout.
struct ScreenVertex {
  int16_t x, y;    // projected screen column and row, not limited to the screen
  int16_t z;       // rotated depth in model units, larger is farther
  int16_t tu, tv;  // texture row and column 0..255, set once from mask.txr
  int16_t eu, ev;  // sphere-map row and column 0..244, set every frame
};

// Three references into screenVertices, in file order; the order decides the front side.
struct Face {
  ScreenVertex* v[3];
};

struct ModelVertex {
  int16_t x, y, z;
};

struct ModelNormal {
  int16_t nx, ny, nz;  // length 256
};

struct TexCoord {
  int16_t u, v;
};

struct Rgb {
  uint8_t red, green, blue;
};

// 256 colours, each component 0..63 on the DAC scale.
struct Palette {
  Rgb entry[256];
};
static_assert(sizeof(Palette) == 768);

// The y bounds come before maxX; the order is part of the data layout.
struct ScreenRect {
  int16_t minX, minY, maxY, maxX;
};

constexpr ScreenRect emptyRect{319, 199, 0, 0};
constexpr ScreenRect fullScreenRect{0, 0, 199, 319};

enum RenderStyle : int16_t { PhongPlastic = 0, Metal = 1, PhongTexture = 2 };

// A 64 KB buffer addressed with 16-bit offsets: 256 x 256 maps (row * 256 + column)
// and 320 x 200 frames (y * 320 + x, modulo 65536) alike.
using ByteMap = uint8_t*;
using FrameBuffer = uint8_t*;

constexpr uint32_t kBlockSize = 65536;
constexpr uint16_t kScreenWidth = 320;
constexpr uint16_t kScreenHeight = 200;
constexpr uint16_t kScreenBytes = 64000;
