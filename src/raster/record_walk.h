// The walk of the set-up records of face_setup.h, one record at a time: the short side's
// two edges are walked with fixed line counts, A from top to mid, then B from mid to bot,
// while the long edge goes on, so no scanline tests whether an edge has ended.
#pragma once
#include <cstdint>

#include "raster/face_setup.h"
#include "raster/fillers.h"
#include "raster/pixel_loops.h"
#include "raster/span.h"

namespace raster {

// The four fillers, as the run and the record walks name them.
enum class FillerKind { Env, Textured, BumpEnv, BumpTextured };
constexpr FillerKind kFillerKinds[] = {FillerKind::Env, FillerKind::Textured, FillerKind::BumpEnv,
                                       FillerKind::BumpTextured};

constexpr bool isBump(FillerKind kind) { return kind == FillerKind::BumpEnv || kind == FillerKind::BumpTextured; }
constexpr bool isTextured(FillerKind kind) { return kind == FillerKind::Textured || kind == FillerKind::BumpTextured; }
// The coordinates a filler interpolates, and the set-up it needs.
constexpr unsigned coordsOf(FillerKind kind) { return kind == FillerKind::Env ? kEnvCoords : kAllCoords; }
constexpr FaceSetup setUpOf(FillerKind kind) {
  return isBump(kind) ? FaceSetup::Bump : kind == FillerKind::Textured ? FaceSetup::Textured : FaceSetup::Env;
}

inline Steps pixelSteps(const FaceRecords& r, int j) {
  return {int16_t(r.pixelStep[0][j]), int16_t(r.pixelStep[1][j]), int16_t(r.pixelStep[2][j]),
          int16_t(r.pixelStep[3][j])};
}

template <unsigned Coords, class Pixels>
inline void walkFace(const FaceRecords& r, int j, uint8_t* target, const Pixels& pixels) {
  uint16_t row = uint16_t(r.row[j]);
  const bool leftIsLong = r.leftIsLong[j] != 0;
  int16_t longX = int16_t(r.longX[j]), shortX = int16_t(r.aX[j]);
  const int16_t longStep = int16_t(r.longStep[j]);
  int16_t shortStep = int16_t(r.aStep[j]);
  uint16_t tu = uint16_t(r.firstStart[0][j]), tv = uint16_t(r.firstStart[1][j]);
  uint16_t eu = uint16_t(r.firstStart[2][j]), ev = uint16_t(r.firstStart[3][j]);
  uint16_t tuStep = uint16_t(r.firstStep[0][j]), tvStep = uint16_t(r.firstStep[1][j]);
  uint16_t euStep = uint16_t(r.firstStep[2][j]), evStep = uint16_t(r.firstStep[3][j]);
  int lines = r.linesA[j];
  for (int section = 0;; ++section) {
    for (int line = 0; line < lines; ++line) {
      drawSpan(row, leftIsLong ? longX : shortX, leftIsLong ? shortX : longX, Accumulators{tu, tv, eu, ev}, target,
               pixels);
      row = uint16_t(row + kScreenWidth);
      longX = wrap16(longX + longStep);
      shortX = wrap16(shortX + shortStep);
      if (Coords & kTu) tu = uint16_t(tu + tuStep);
      if (Coords & kTv) tv = uint16_t(tv + tvStep);
      if (Coords & kEu) eu = uint16_t(eu + euStep);
      if (Coords & kEv) ev = uint16_t(ev + evStep);
    }
    lines = r.linesB[j];
    if (section == 1 || lines <= 0) return;
    // Edge B starts afresh at the middle vertex; so do the coordinates when it is on the left.
    shortX = int16_t(r.bX[j]);
    shortStep = int16_t(r.bStep[j]);
    if (!leftIsLong) {
      tu = uint16_t(r.secondStart[0][j]), tv = uint16_t(r.secondStart[1][j]);
      eu = uint16_t(r.secondStart[2][j]), ev = uint16_t(r.secondStart[3][j]);
      tuStep = uint16_t(r.secondStep[0][j]), tvStep = uint16_t(r.secondStep[1][j]);
      euStep = uint16_t(r.secondStep[2][j]), evStep = uint16_t(r.secondStep[3][j]);
    }
  }
}

// The pixel loop of the filler for record j.
template <FillerKind Kind>
inline auto pixelsOf(const FaceRecords& r, int j, const FillMaps& maps) {
  if constexpr (Kind == FillerKind::Env) {
    return EnvPixels{maps.envMap, pixelSteps(r, j)};
  } else if constexpr (Kind == FillerKind::Textured) {
    return TexturedPixels{maps.envMap, maps.textureMap, maps.shadeTable, pixelSteps(r, j)};
  } else {
    return BumpPixels<Kind == FillerKind::BumpTextured>{
        maps.envMap, maps.textureMap, maps.bumpMap, maps.shadeTable, pixelSteps(r, j),
        VerticalSteps{int16_t(r.downStep[0][j]), int16_t(r.downStep[1][j])}};
  }
}

// The triangle filler of the kind.
template <FillerKind Kind>
inline void fillTriangle(const Face& face, const FillMaps& maps) {
  const ScreenVertex &v1 = *face.v[0], &v2 = *face.v[1], &v3 = *face.v[2];
  if constexpr (Kind == FillerKind::Env) fillEnvTriangle(v1, v2, v3, maps);
  if constexpr (Kind == FillerKind::Textured) fillTexturedTriangle(v1, v2, v3, maps);
  if constexpr (Kind == FillerKind::BumpEnv) fillBumpEnvTriangle(v1, v2, v3, maps);
  if constexpr (Kind == FillerKind::BumpTextured) fillBumpTexturedTriangle(v1, v2, v3, maps);
}

// Record j of face as its action asks: walked with the filler's pixel loop, handed to
// the triangle filler (heights beyond 16 bits), or skipped.
template <FillerKind Kind>
inline void drawRecord(const FaceRecords& r, int j, const Face& face, const FillMaps& maps) {
  if (r.action[j] == kWalkFace) {
    // The bump fillers' own set-up drops some faces that the rows alone would draw.
    if (!(isBump(Kind) && r.bumpDrops[j])) walkFace<coordsOf(Kind)>(r, j, maps.target, pixelsOf<Kind>(r, j, maps));
  } else if (r.action[j] == kFaceByFiller) {
    fillTriangle<Kind>(face, maps);
  }
}

// Draws the first count records of a batch in order; record j is the set-up of
// faces[order[j]]. One per filler and SIMD path (raster_kernels.cpp).
using RecordWalk = void (*)(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                            const FillMaps& maps);
// Record by record, as drawRecord, except that small faces take the AVX2 vector walk
// (small_faces_avx2.cpp).
template <FillerKind Kind>
void walkRecordsAvx2(const FaceRecords& r, int count, const Face* faces, const uint16_t* order, const FillMaps& maps);
// The same, except that small faces take the 128-bit vector walk (small_faces_simd128.cpp).
template <FillerKind Kind>
void walkRecordsSimd128(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                        const FillMaps& maps);
// The same, except that small faces take the vector walk (small_faces_avx512.cpp,
// small_bump_faces_avx512.cpp); CompressBytes: with the VBMI2 byte compress.
template <FillerKind Kind, bool CompressBytes = false>
void walkRecordsAvx512(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                       const FillMaps& maps);
// drawRecord compiled for the portable path, for the vector walks' faces that are not small.
template <FillerKind Kind>
void drawRecordAlone(const FaceRecords& r, int j, const Face& face, const FillMaps& maps);

}  // namespace raster
