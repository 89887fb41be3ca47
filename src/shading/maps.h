// The sphere-map table and the two generated contents of envMap.
#pragma once
#include "shading/tables.h"

void buildSphereTable();  // into state::tables.SphereTable
void buildPhongMap(ByteMap envMap);
void buildLightMap(ByteMap envMap);
