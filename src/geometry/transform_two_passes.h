// The vertex loop of transformObject in two passes, included by the file of each
// instruction set that runs it (the simd128 path's) so that each copy is compiled for it
// (everything here has internal linkage, so no copy can stand in for another). Pass one is straight-line arithmetic
// on whole arrays, which the compiler turns into vector code: the rotation, the
// projection, the rectangle and the sphere-table indices of every vertex. Pass two
// does the table look-ups and the stores of the screen vertices.
#pragma once
#include <cstdint>

#include "geometry/transform_loops.h"

namespace {

constexpr int kBatch = 256;

// The rotation, projection and sphere indices of count <= kBatch vertices.
inline void projectBatch(const TransformInputs& in, int first, int count, int16_t* sx, int16_t* sy, int16_t* depth,
                         int16_t* uIndex, int16_t* vIndex, ScreenRect& rect) {
  const int32_t cosX = in.cosX, sinX = in.sinX, cosY = in.cosY, sinY = in.sinY;
  const ModelVertex* const vertices = in.vertices + first;
  const ModelNormal* const normals = in.normals + first;
  const int16_t distance = in.viewDistance;
  int16_t minX = rect.minX, maxX = rect.maxX, minY = rect.minY, maxY = rect.maxY;
  for (int k = 0; k < count; ++k) {
    const int32_t x = vertices[k].x, y = vertices[k].y, z = vertices[k].z;
    const int32_t y1 = (y * cosX - z * sinX) >> 8;
    const int32_t z1 = (y * sinX + z * cosX) >> 8;
    const int32_t x2 = (x * cosY - z1 * sinY) >> 8;
    const int32_t z2 = (x * sinY + z1 * cosY) >> 8;
    const int16_t X = int16_t(x2), Y = int16_t(y1), Z = int16_t(z2);
    // |X|, |Y| <= 32768 and 72 <= d <= 2127: a quotient that is not whole lies at least
    // 1/d from the next integer, far more than the float's rounding error, and a whole
    // one comes out exact, so the truncated float quotient is the integer one.
    const float d = float(int16_t((Z >> 8) + distance));
    const int16_t column = int16_t(int32_t(float(X) / d) + 160);
    const int16_t row = int16_t(int32_t(float(Y) / d) + 100);
    sx[k] = column;
    sy[k] = row;
    depth[k] = Z;
    minX = column < minX ? column : minX;
    maxX = column > maxX ? column : maxX;
    minY = row < minY ? row : minY;
    maxY = row > maxY ? row : maxY;

    const int32_t nx = normals[k].nx, ny = normals[k].ny, nz = normals[k].nz;
    const int32_t ny1 = (ny * cosX - nz * sinX) >> 8;
    const int32_t nz1 = (ny * sinX + nz * cosX) >> 8;
    const int32_t nx2 = (nx * cosY - nz1 * sinY) >> 8;
    // The table index (v + 256) >> 1 in 16 bits, kept inside the table's 0..255.
    const int16_t u = int16_t(int16_t(int16_t(nx2) + 256) >> 1);
    const int16_t v = int16_t(int16_t(int16_t(ny1) + 256) >> 1);
    uIndex[k] = u < 0 ? int16_t(0) : u > 255 ? int16_t(255) : u;
    vIndex[k] = v < 0 ? int16_t(0) : v > 255 ? int16_t(255) : v;
  }
  rect.minX = minX, rect.maxX = maxX, rect.minY = minY, rect.maxY = maxY;
}

inline void transformVertices(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  alignas(64) int16_t sx[kBatch], sy[kBatch], depth[kBatch], uIndex[kBatch], vIndex[kBatch];
  for (int first = 0; first < in.count; first += kBatch) {
    const int count = in.count - first < kBatch ? in.count - first : kBatch;
    projectBatch(in, first, count, sx, sy, depth, uIndex, vIndex, rect);
    ScreenVertex* const batch = out + first;
    for (int k = 0; k < count; ++k) {
      batch[k].x = sx[k];
      batch[k].y = sy[k];
      batch[k].z = depth[k];
      batch[k].eu = in.sphereTable[uIndex[k]];
      batch[k].ev = in.sphereTable[vIndex[k]];
    }
  }
}

}  // namespace
