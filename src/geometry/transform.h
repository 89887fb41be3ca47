// Rotation and perspective projection of every vertex and normal, once per frame.
#pragma once
#include <cstdint>

#include "assets/object.h"
#include "geometry/view.h"

struct SineCosine {
  int32_t cos, sin;
};

// cos and sin of the angle (512 to a full turn: the radian angle is angle / 512, then
// times pi, then times 2), scaled by 256 and truncated toward zero.
SineCosine sineCosine(int16_t angle);

// Index into SphereTable for a rotated normal component, kept inside the table.
int16_t sphereIndex(int16_t component);

// Writes x, y, z, eu and ev of the object's screen vertices from its model arrays,
// the view's angles and distance, and grows frameRect around every projected vertex.
void transformObject(const View& view, const int16_t* SphereTable, Object& object, ScreenRect& frameRect);
