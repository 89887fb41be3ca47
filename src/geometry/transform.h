// Rotation and perspective projection of every vertex and normal, once per frame.
#pragma once
#include <cstdint>

// Index into SphereTable for a rotated normal component, kept inside the table.
int16_t sphereIndex(int16_t component);

void transformObject();
