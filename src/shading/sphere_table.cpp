// The sphere-map table, from a normal component (k - 128) / 128 to an
// angle-linear map coordinate, 127.5 steps for pi/2.
#include <cmath>
#include <numbers>

#include "shading/maps.h"


void buildSphereTable(int16_t (&sphereTable)[kSphereTableSize]) {
  for (int a = -128; a < 128; ++a) {
    const double coordinate = std::asin(double(a) / 128) * 255 / std::numbers::pi + 127;
    sphereTable[a + 128] = static_cast<int16_t>(coordinate);  // truncates toward zero
  }
}
