// The four fillers, for one triangle and for the frame's whole run of faces. Each walks
// its triangles in fixed point and writes their pixels into maps.target at 16-bit
// offsets, so no write leaves the 64 KB buffer.
#pragma once
#include "platform/types.h"

// What a filler reads and where it writes; each style reads only some of the maps.
struct FillMaps {
  const uint8_t* envMap;
  const uint8_t* textureMap;  // the textured fillers
  const uint8_t* bumpMap;     // the bump fillers
  const uint8_t* shadeTable;  // the textured fillers: ShadeTable
  uint8_t* target;
};

void fillEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, const FillMaps& maps);
void fillTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                          const FillMaps& maps);
void fillBumpEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                         const FillMaps& maps);
void fillBumpTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                              const FillMaps& maps);

// The frame's faces in drawing order: faces[order[0]], faces[order[1]], ...
struct FaceRun {
  const Face* faces;
  const uint16_t* order;
  int count;
};

// Each fills the run's faces in order: the same bytes as its triangle filler called for
// each face in turn (src/raster/face_run.cpp).
using FaceRunFiller = void (*)(const FaceRun& run, const FillMaps& maps);
void fillEnvFaces(const FaceRun& run, const FillMaps& maps);
void fillTexturedFaces(const FaceRun& run, const FillMaps& maps);
void fillBumpEnvFaces(const FaceRun& run, const FillMaps& maps);
void fillBumpTexturedFaces(const FaceRun& run, const FillMaps& maps);
