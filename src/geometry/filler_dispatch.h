// The filler dispatch table of drawBins: one entry per renderStyle and bumpOn,
// each handing a face's V1, V2, V3 and the maps its style reads to one of the four fillers.
#pragma once
#include "display/types.h"

using FaceFiller = void (*)(const Face& face);

// Indexed [renderStyle][bumpOn]. Writable so that a test can put a recorder in an entry.
extern FaceFiller faceFillers[3][2];

void drawEnvFace(const Face& face);              // fillEnvTriangle: envMap, drawBuffer
void drawBumpEnvFace(const Face& face);          // fillBumpEnvTriangle: envMap, bumpMap, drawBuffer
void drawTexturedFace(const Face& face);         // fillTexturedTriangle: envMap, textureMap, drawBuffer
void drawBumpTexturedFace(const Face& face);     // fillBumpTexturedTriangle: envMap, textureMap, bumpMap, drawBuffer
