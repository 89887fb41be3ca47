// Which of the rasterizer's kernels each SIMD path runs: the one place that says so.
// A new path is a new entry here (and its kernels' files).
#pragma once
#include "platform/simd_path.h"
#include "raster/face_setup.h"
#include "raster/record_walk.h"

namespace raster {

struct RasterKernels {
  FaceSetupKernel setUpFaces;      // null: each face of a run goes to its triangle filler
  DrawnFaceKeeper keepDrawnFaces;  // null: no first pass after a run that drew few of its faces
  RecordWalk walkRecords[4];       // by FillerKind
};

RasterKernels rasterKernels(SimdPath path);

}  // namespace raster
