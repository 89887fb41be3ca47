// The filler dispatch table of drawBins: one entry per renderStyle and bumpOn,
// each handing a face's V1, V2, V3 and the maps its style reads to one of the four fillers.
#pragma once
#include "platform/buffers.h"
#include "platform/types.h"

using FaceFiller = void (*)(const Face& face, const Buffers& buffers);

namespace state {
// Indexed [renderStyle][bumpOn]. Writable so that a test can put a recorder in an entry.
extern FaceFiller faceFillers[3][2];
}  // namespace state

void drawEnvFace(const Face& face, const Buffers& buffers);           // fillEnvTriangle: envMap, drawBuffer
void drawBumpEnvFace(const Face& face, const Buffers& buffers);       // fillBumpEnvTriangle: envMap, bumpMap, drawBuffer
void drawTexturedFace(const Face& face, const Buffers& buffers);      // fillTexturedTriangle: envMap, textureMap, drawBuffer
void drawBumpTexturedFace(const Face& face, const Buffers& buffers);  // fillBumpTexturedTriangle: all three maps, drawBuffer
