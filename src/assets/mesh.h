// The object: four binary mesh files read once during initialisation.
#pragma once
#include "display/types.h"

constexpr uint16_t kVertexLimit = 980;  // counts must stay below these
constexpr uint16_t kFaceLimit = 1620;

extern ScreenVertex screenVertices[kVertexLimit];
extern Face faces[kFaceLimit];

void loadMesh();
