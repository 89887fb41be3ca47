// The sphere-map table and the two generated contents of envMap.
#pragma once
#include "display/types.h"

extern int16_t SphereTable[256];

void buildSphereTable();  // also empties the depth bins
void buildPhongMap();
void buildLightMap();
