// The set-up of many triangles at once, for the frame's run of faces: the ordering
// by row, the middle ratio and width, the steps of the edges and of the pixels,
// computed for a batch of faces as straight-line array code (no branch depends on a
// face), each face's values in one compact record that the scanline walk then reads.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace raster {

constexpr int kFaceBatch = 64;

// What a record asks of the walk.
enum FaceAction : int32_t { kSkipFace = 0, kWalkFace = 1, kFaceByFiller = 2 };

// One array per field, one entry per face of the batch. The short side of a triangle
// is the chain top -> mid -> bot (edges A and B), the long side the edge top -> bot (L).
struct FaceRecords {
  int32_t action[kFaceBatch];      // FaceAction; kFaceByFiller: heights beyond 16 bits
  int32_t leftIsLong[kFaceBatch];  // 1 when the long edge is on the left
  int32_t row[kFaceBatch];         // 320 x top.y, 16 bits
  int32_t linesA[kFaceBatch], linesB[kFaceBatch];
  int32_t longX[kFaceBatch], longStep[kFaceBatch];
  int32_t aX[kFaceBatch], aStep[kFaceBatch];
  int32_t bX[kFaceBatch], bStep[kFaceBatch];
  // The left side's map coordinates (tu, tv, eu, ev) at its first edge and their steps
  // per scanline; second: on edge B when the short side is on the left.
  int32_t firstStart[4][kFaceBatch], firstStep[4][kFaceBatch];
  int32_t secondStart[4][kFaceBatch], secondStep[4][kFaceBatch];
  int32_t pixelStep[4][kFaceBatch];  // per pixel, 8.8
  // The bump fillers' steps per scanline straight down (tu, tv) and whether their own
  // set-up drops the face (the column width or the middle height is zero).
  int32_t downStep[2][kFaceBatch];
  int32_t bumpDrops[kFaceBatch];
};

// What a filler needs set up: eu and ev; all four coordinates; all four and the bump values.
enum class FaceSetup { Env, Textured, Bump };

// Sets up count <= kFaceBatch faces: faces[order[0]], faces[order[1]], ... One per SIMD
// path that has records (raster_kernels.cpp); every one fills the same fields the same way.
using FaceSetupKernel = void (*)(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                                 FaceRecords& records);
// The array code of face_setup_arrays.h as plain C++: the reference of the vector ones.
void setUpFacesPortable(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records);
void setUpFacesSimd128(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records);
void setUpFacesAvx2(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records);
void setUpFacesAvx512(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records);

// Of the faces faces[order[0..count)], those the set-up would not skip as drawing
// nothing: their order entries, in order, to kept (room for count + 16); their number.
using DrawnFaceKeeper = int (*)(const Face* faces, const uint16_t* order, int count, uint16_t* kept);
int keepDrawnFacesAvx512(const Face* faces, const uint16_t* order, int count, uint16_t* kept);

}  // namespace raster
