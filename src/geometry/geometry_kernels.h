// Which of the geometry's kernels each SIMD path runs: the one place that says so.
// A new path is a new entry here (and its kernels' files).
#pragma once
#include "geometry/bins.h"
#include "geometry/front_faces.h"
#include "geometry/transform_loops.h"
#include "platform/simd_path.h"

struct GeometryKernels {
  TransformKernel transformVertices;  // viewDistance 200..2000 only
  FrontFaceLister listFrontFaces;
  DotPlotter plotFrontDots;
  // The same list with the faces that draw no pixel marked kEmptyFace; null: the path
  // has none, and listFrontFaces serves.
  FrontFaceLister listFrontFacesMarkingEmpty;
  // The run of bins that hold marked faces; null with no marking lister.
  RunCollector collectRun;
};

GeometryKernels geometryKernels(SimdPath path);
