// Rotation about X then Y, perspective projection, the object's screen
// rectangle and the sphere-map coordinates of the rotated normals.
#include "geometry/transform.h"

#include <cmath>
#include <numbers>

#include "geometry/geometry_kernels.h"
#include "geometry/transform_loops.h"

namespace {

// cos and sin of x in 0..pi/2 from their series, to within a few units of the last place.
constexpr double seriesCos(double x) {
  double term = 1, sum = 1;
  for (int n = 2; n < 40; n += 2) term *= -x * x / (n * (n - 1)), sum += term;
  return sum;
}
constexpr double seriesSin(double x) {
  double term = x, sum = x;
  for (int n = 3; n < 40; n += 2) term *= -x * x / (n * (n - 1)), sum += term;
  return sum;
}

// The turn's angles 0..511 from quarter turns and the series, their exact values (0, 1,
// -1) exact; no other product with 256 lies near enough to a whole number for the
// series' last place to move its truncation (the tests hold every entry to the library's).
struct AngleTable {
  SineCosine entry[512];
};

constexpr AngleTable angleTable() {
  AngleTable table{};
  for (int a = 0; a < 512; ++a) {
    const int quarter = a / 128, step = a % 128;
    const double x = step / 512.0 * std::numbers::pi * 2;
    const double c = step == 0 ? 1 : seriesCos(x), s = step == 0 ? 0 : seriesSin(x);
    const double cosA = quarter == 0 ? c : quarter == 1 ? -s : quarter == 2 ? -c : s;
    const double sinA = quarter == 0 ? s : quarter == 1 ? c : quarter == 2 ? -s : -c;
    table.entry[a] = {static_cast<int32_t>(cosA * 256), static_cast<int32_t>(sinA * 256)};
  }
  return table;
}

constexpr AngleTable kAngles = angleTable();

}  // namespace

SineCosine sineCosine(int16_t angle) {
  if (angle >= 0 && angle < 512) return kAngles.entry[angle];
  const double r = angle / 512.0 * std::numbers::pi * 2;
  return {static_cast<int32_t>(std::cos(r) * 256), static_cast<int32_t>(std::sin(r) * 256)};
}

int16_t sphereIndex(int16_t component) {
  const int16_t index = static_cast<int16_t>(static_cast<int16_t>(component + 256) >> 1);
  // The table covers components -256..255. A rotated normal of length 256 can also
  // come out as 256, 257 or -257 (index 256 or -1, outside the table); such a normal
  // takes the entry at the nearest end of the table, so its coordinate is one of the
  // table's own 0..244.
  if (index < 0) return 0;
  if (index > 255) return 255;
  return index;
}

void transformVerticesInIntegers(const TransformInputs& in, ScreenVertex* out, ScreenRect& frameRect) {
  const int32_t cosX = in.cosX, sinX = in.sinX, cosY = in.cosY, sinY = in.sinY;
  ScreenRect rect = frameRect;  // a local copy, so the vertex stores cannot alias it

  for (int k = 0; k < in.count; ++k) {
    // Signed 32-bit products; >> on a negative value is arithmetic (rounds toward minus infinity).
    const int32_t x = in.vertices[k].x, y = in.vertices[k].y, z = in.vertices[k].z;
    const int32_t y1 = (y * cosX - z * sinX) >> 8;
    const int32_t z1 = (y * sinX + z * cosX) >> 8;
    const int32_t x2 = (x * cosY - z1 * sinY) >> 8;
    const int32_t z2 = (x * sinY + z1 * cosY) >> 8;

    // Only the low 16 bits of each rotated coordinate go on.
    const int16_t X = static_cast<int16_t>(x2);
    const int16_t Y = static_cast<int16_t>(y1);
    const int16_t Z = static_cast<int16_t>(z2);

    // With viewDistance 200..2000 the divisor is 72..2127: never zero, and the quotients fit.
    const int16_t d = static_cast<int16_t>((Z >> 8) + in.viewDistance);
    const int16_t sx = static_cast<int16_t>(X / d + 160);  // C++ division truncates toward zero
    const int16_t sy = static_cast<int16_t>(Y / d + 100);

    // Both comparisons for each coordinate: the first vertex after the reset sets all four.
    if (sy < rect.minY) rect.minY = sy;
    if (sy > rect.maxY) rect.maxY = sy;
    if (sx < rect.minX) rect.minX = sx;
    if (sx > rect.maxX) rect.maxX = sx;

    ScreenVertex& v = out[k];
    v.x = sx;
    v.y = sy;
    v.z = Z;

    // The normal's depth component is not needed.
    const int32_t nx = in.normals[k].nx, ny = in.normals[k].ny, nz = in.normals[k].nz;
    const int32_t ny1 = (ny * cosX - nz * sinX) >> 8;
    const int32_t nz1 = (ny * sinX + nz * cosX) >> 8;
    const int32_t nx2 = (nx * cosY - nz1 * sinY) >> 8;
    v.eu = in.sphereTable[sphereIndex(static_cast<int16_t>(nx2))];
    v.ev = in.sphereTable[sphereIndex(static_cast<int16_t>(ny1))];
  }
  frameRect = rect;
}

void transformObject(const View& view, const int16_t* SphereTable, Object& object, ScreenRect& frameRect) {
  const auto [cosX, sinX] = sineCosine(view.angleX);
  const auto [cosY, sinY] = sineCosine(view.angleY);
  const TransformInputs in{object.modelVertices, object.modelNormals, object.vertexCount, cosX, sinX, cosY, sinY,
                           view.viewDistance, SphereTable};
  // The kernels divide in float, which is exact for the divisors of the distances the
  // controls allow; any other distance takes the integer loop.
  if (view.viewDistance >= 200 && view.viewDistance <= 2000)
    geometryKernels(activeSimdPath()).transformVertices(in, object.screenVertices, frameRect);
  else
    transformVerticesInIntegers(in, object.screenVertices, frameRect);
}
