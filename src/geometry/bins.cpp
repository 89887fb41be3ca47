// The back-face test, the 80 depth bins and their drawing far to near.
#include "geometry/bins.h"

#include <cstring>

#include "geometry/geometry_kernels.h"
#include "platform/pc.h"
#include "platform/stage_clock.h"

DepthBins state::bins;

// PhongPlastic and Metal share the environment fillers; they differ only in envMap and the palette.
FaceRunFiller state::faceRunFillers[3][2] = {
    /* PhongPlastic */ {fillEnvFaces, fillBumpEnvFaces},
    /* Metal        */ {fillEnvFaces, fillBumpEnvFaces},
    /* PhongTexture */ {fillTexturedFaces, fillBumpTexturedFaces},
};

namespace {

// Bin b is row b of binBuffer: 128 face indices of 16 bits, 256 bytes a row.
constexpr size_t kBinRowBytes = kBinCapacity * sizeof(uint16_t);
static_assert(kBinCount * kBinRowBytes <= kBlockSize);

void setBinEntry(uint8_t* binBuffer, int bin, int entry, uint16_t face) {
  std::memcpy(binBuffer + bin * kBinRowBytes + entry * sizeof face, &face, sizeof face);
}

// Puts each face of the list into its bin, or reports it and drops it.
void placeInBins(const uint32_t* front, int fronts, uint8_t* binBuffer, int16_t* binCounts) {
  for (int f = 0; f < fronts; ++f) {
    // The entry keeps its kEmptyFace bit in the bin: the face takes its place there, and
    // drawBins leaves it out of the run.
    const uint16_t i = uint16_t(front[f]);
    int bin = int(front[f]) >> 16;
    if (bin < 0 || bin >= kBinCount) {
      // The display stays in text mode; the key is consumed, not acted on; the face is dropped.
      setVideoMode(kTextMode);
      consolePrintf("\a\nfacet out of bin range %i %i", int(i & kFaceIndexBits), bin);
      readKey();
      continue;
    }

    // A full bin passes the face on to the next farther one.
    while (bin < kBinCount && binCounts[bin] >= kBinCapacity) ++bin;
    // Every bin up to 79 full: the face has no place this frame and is dropped
    // rather than kept past the capacity; nothing is written past bin 79.
    if (bin == kBinCount) continue;

    setBinEntry(binBuffer, bin, binCounts[bin], i);
    ++binCounts[bin];
  }
}

}  // namespace

void binFaces(const Object& object, const Buffers& buffers, DepthBins& bins) {
  int16_t* const binCounts = bins.binCounts;
  uint32_t front[kFaceLimit + kFrontListSlack];
  int fronts;
  bool marking;
  {
    const StageMark mark(Stage::BackFaces);
    const GeometryKernels kernels = geometryKernels(activeSimdPath());
    marking = kernels.listFrontFacesMarkingEmpty != nullptr && (bins.markEmpty || ++bins.framesUnmarked >= 8);
    fronts = (marking ? kernels.listFrontFacesMarkingEmpty : kernels.listFrontFaces)(object.faces, object.faceCount, front);
  }
  const StageMark mark(Stage::Bins);
  if (marking) {
    int empty = 0;
    for (int f = 0; f < fronts; ++f) empty += (front[f] & kEmptyFace) != 0;
    bins.holdEmpty = bins.holdEmpty || empty != 0;
    bins.markEmpty = 4 * empty >= fronts;
    bins.framesUnmarked = 0;
  }

  placeInBins(front, fronts, buffers.binBuffer, binCounts);
}

void drawBins(const View& view, const Object& object, const Buffers& buffers, const uint8_t* shadeTable,
              DepthBins& bins) {
  // The faces far to near, bin after bin, each bin in insertion order; those the lister
  // marked as drawing nothing are left out.
  uint16_t order[kBinCount * kBinCapacity + kRunSlack];
  int count = 0;
  {
    const StageMark mark(Stage::Bins);
    const RunCollector collect = bins.holdEmpty ? geometryKernels(activeSimdPath()).collectRun : nullptr;
    if (collect != nullptr) {
      count = collect(buffers.binBuffer, bins.binCounts, order);
    } else {
      for (int bin = kBinCount - 1; bin >= 0; --bin) {
        const uint8_t* const row = buffers.binBuffer + size_t(bin) * kBinRowBytes;
        if (bins.holdEmpty) {
          // Without a branch on the bit: the entry is stored and the count grows by its test.
          for (int entry = 0; entry < bins.binCounts[bin]; ++entry) {
            uint16_t face;
            std::memcpy(&face, row + entry * sizeof face, sizeof face);
            order[count] = face;
            count += (face & kEmptyFace) == 0;
          }
        } else {
          std::memcpy(order + count, row, size_t(bins.binCounts[bin]) * sizeof(uint16_t));
          count += bins.binCounts[bin];
        }
      }
    }
    std::memset(bins.binCounts, 0, sizeof bins.binCounts);
    bins.holdEmpty = false;
  }
  // renderStyle and bumpOn change only between frames, so one filler takes the whole run.
  const FillMaps maps{buffers.envMap, buffers.textureMap, buffers.bumpMap, shadeTable, buffers.drawBuffer};
  state::faceRunFillers[view.renderStyle][view.bumpOn != 0](FaceRun{object.faces, order, count}, maps);
}
