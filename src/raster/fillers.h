// The four triangle fillers. Each walks the triangle in fixed point and writes
// its pixels into target at 16-bit offsets, so no write leaves the 64 KB buffer.
#pragma once
#include "platform/types.h"

void fillEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                     const uint8_t* envMap, uint8_t* target);
void fillTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                          const uint8_t* envMap, const uint8_t* textureMap, uint8_t* target);
void fillBumpEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                         const uint8_t* envMap, const uint8_t* bumpMap, uint8_t* target);
void fillBumpTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                              const uint8_t* envMap, const uint8_t* textureMap, const uint8_t* bumpMap,
                              uint8_t* target);

// The frame's run of faces: faces[order[0]], faces[order[1]], ... filled in that order,
// the same bytes as calling the filler for each face in turn.
void fillEnvFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap, uint8_t* target);
void fillTexturedFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                       const uint8_t* textureMap, uint8_t* target);
void fillBumpEnvFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                      const uint8_t* bumpMap, uint8_t* target);
void fillBumpTexturedFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                           const uint8_t* textureMap, const uint8_t* bumpMap, uint8_t* target);
