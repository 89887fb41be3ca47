// The frame's run of faces, for each filler: set up in batches of records and the
// records walked, on the kernels of the SIMD path in use (raster_kernels.cpp).
#include "raster/fillers.h"
#include "raster/raster_kernels.h"
#include "raster/raster_state.h"
#include "platform/stage_clock.h"

namespace raster {
namespace {

// The faces faces[ord[0..n)] in batches of the set-up. Returns how many of them the
// set-up did not skip when asked to count them.
template <FillerKind Kind>
int runBatches(const RasterKernels& kernels, const Face* faces, const uint16_t* ord, int n, bool countDrawn,
               const FillMaps& maps) {
  FaceRecords r;
  int drawn = 0;
  for (int first = 0; first < n; first += kFaceBatch) {
    const int batch = n - first < kFaceBatch ? n - first : kFaceBatch;
    {
      const StageMark mark(Stage::SetUp);
      kernels.setUpFaces(faces, ord + first, batch, setUpOf(Kind), r);
      if (countDrawn)
        for (int j = 0; j < batch; ++j) drawn += r.action[j] != kSkipFace;
    }
    const StageMark mark(Stage::Walk);
    kernels.walkRecords[int(Kind)](r, batch, faces, ord + first, maps);
  }
  return drawn;
}

template <FillerKind Kind>
void fillFaceRun(const FaceRun& run, const FillMaps& maps, FaceRunHint& hint) {
  const RasterKernels kernels = rasterKernels(activeSimdPath());
  if (kernels.setUpFaces == nullptr) {
    const StageMark mark(Stage::Walk);
    for (int j = 0; j < run.count; ++j) fillTriangle<Kind>(run.faces[run.order[j]], maps);
    return;
  }
  if (kernels.keepDrawnFaces == nullptr) {
    runBatches<Kind>(kernels, run.faces, run.order, run.count, false, maps);
    return;
  }
  // Far away most faces draw nothing: a first pass that finds them spares the set-up of
  // their map coordinates, and the walk their records. Near by it costs more than it
  // spares, so the last run's share of drawn faces decides. The bump fillers take it
  // too: a face it drops has no pixel on any of its scanlines, so their own set-up
  // would draw nothing of it either.
  int drawn = 0;
  if (hint.fewDrawn) {
    constexpr int kChunk = 16 * kFaceBatch;
    alignas(64) uint16_t kept[kChunk + 16];
    for (int from = 0; from < run.count; from += kChunk) {
      const int n = run.count - from < kChunk ? run.count - from : kChunk;
      int k;
      {
        const StageMark mark(Stage::SetUp);  // the first pass is part of the set-up
        k = kernels.keepDrawnFaces(run.faces, run.order + from, n, kept);
      }
      drawn += k;
      runBatches<Kind>(kernels, run.faces, kept, k, false, maps);
    }
  } else {
    drawn = runBatches<Kind>(kernels, run.faces, run.order, run.count, true, maps);
  }
  hint.fewDrawn = 3 * drawn < 2 * run.count;
}

}  // namespace
}  // namespace raster

using raster::FillerKind;

void fillEnvFaces(const FaceRun& run, const FillMaps& maps) {
  raster::fillFaceRun<FillerKind::Env>(run, maps, state::raster.runHint);
}

void fillTexturedFaces(const FaceRun& run, const FillMaps& maps) {
  raster::fillFaceRun<FillerKind::Textured>(run, maps, state::raster.runHint);
}

void fillBumpEnvFaces(const FaceRun& run, const FillMaps& maps) {
  raster::fillFaceRun<FillerKind::BumpEnv>(run, maps, state::raster.runHint);
}

void fillBumpTexturedFaces(const FaceRun& run, const FillMaps& maps) {
  raster::fillFaceRun<FillerKind::BumpTextured>(run, maps, state::raster.runHint);
}
