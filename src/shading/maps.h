// The sphere-map table and the two generated contents of envMap.
#pragma once
#include "shading/tables.h"

void buildSphereTable(int16_t (&sphereTable)[kSphereTableSize]);
void buildPhongMap(ByteMap envMap);
void buildLightMap(ByteMap envMap);
