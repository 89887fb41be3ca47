// The scanline walk of one set-up record of face_setup.h. The short side's two
// edges are walked with fixed line counts, A from top to mid, then B from mid to bot,
// while the long edge goes on, so no scanline tests whether an edge has ended.
#pragma once
#include <atomic>
#include <cstdint>

#include "raster/face_setup.h"
#include "raster/small_faces.h"
#include "raster/triangle_walk.h"

namespace raster {

// One scanline's span from floor(left x) up to, not including, floor(right x).
template <class Pixels>
inline void drawSpan(uint16_t rowOffset, int16_t leftX, int16_t rightX, Accumulators a, uint8_t* target,
                     const Pixels& pixels) {
  const int16_t s = int16_t(leftX >> 6);  // arithmetic: floor division by 64
  const int16_t e = int16_t(rightX >> 6);
  if (e <= s) return;
  const uint16_t offset = uint16_t(rowOffset + s);
  const int n = e - s;
  // Offsets past 65535 continue at the start of the buffer (n <= 1023, so at most once).
  const int beforeEnd = int(kBlockSize) - offset;
  if (n <= beforeEnd) {
    pixels(target + offset, n, a);
  } else {
    pixels(target + offset, beforeEnd, a);
    pixels(target, n - beforeEnd, a);
  }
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

#if defined(__x86_64__)
// Of the faces faces[order[0..count)], those the AVX-512 set-up would not skip as drawing
// nothing: their order entries, in order, to kept (room for count + 16); their number.
int keepDrawnFacesAvx512(const Face* faces, const uint16_t* order, int count, uint16_t* kept);
#endif

// Runs the faces faces[order[0..count)] in batches: each record the walk draws with the
// pixels that makePixels(record, j) gives, or the face goes to byFiller(face).
// On the AVX-512 path a small face takes the vector walk.
template <unsigned Coords, FaceSetup Setup, SmallFaceFiller Small, class MakePixels, class ByFiller>
inline void fillFaceRun(const Face* faces, const uint16_t* order, int count, const SmallFaceMaps& maps,
                        const MakePixels& makePixels, const ByFiller& byFiller) {
  FaceRecords r;
  const SimdPath path = activeSimdPath();
  const FaceSetupKernel setUp = faceSetupKernel(path);
  if (setUp == nullptr) {
    for (int j = 0; j < count; ++j) byFiller(faces[order[j]]);
    return;
  }
  // The faces ord[0..n) in batches of the set-up.
  [[maybe_unused]] int drawn = 0;  // of the batches' faces, those not skipped (counted only where it decides)
  auto runBatches = [&](const uint16_t* ord, int n, bool countDrawn) {
    int first = 0;
    // The face j of this batch that the small-face walk leaves to the scalar one or the filler.
    [[maybe_unused]] auto other = [&](int j) {
      if (r.action[j] == kWalkFace)
        walkFace<Coords>(r, j, maps.target, makePixels(r, j));
      else
        byFiller(faces[ord[first + j]]);
    };
    for (; first < n; first += kFaceBatch) {
      const int batch = n - first < kFaceBatch ? n - first : kFaceBatch;
      setUp(faces, ord + first, batch, Setup, r);
      if (countDrawn)
        for (int j = 0; j < batch; ++j) drawn += r.action[j] != kSkipFace;
#if defined(__x86_64__)
      if constexpr (Small != SmallFaceFiller::None) {
        if (path == SimdPath::Avx512) {
          walkFacesAvx512<Small>(
              r, batch, maps, [](void* context, int j) { (*static_cast<decltype(other)*>(context))(j); }, &other);
          continue;
        }
      }
#endif
      for (int j = 0; j < batch; ++j) {
        if (r.action[j] == kWalkFace && !(Setup == FaceSetup::Bump && r.bumpDrops[j]))
          walkFace<Coords>(r, j, maps.target, makePixels(r, j));
        else if (r.action[j] == kFaceByFiller)
          byFiller(faces[ord[first + j]]);
      }
    }
  };
#if defined(__x86_64__)
  // Far away most faces draw nothing: a first pass that finds them spares the set-up of
  // their map coordinates, and the walk their records. Near by it costs more than it
  // spares; the share of faces drawn in the last run (the object moves little from one
  // frame to the next) decides. The bump fillers take it too: a face it drops has no
  // pixel on any of its scanlines, so their own walk would draw nothing of it either.
  if constexpr (Small != SmallFaceFiller::None) {
    if (path == SimdPath::Avx512) {
      static std::atomic<bool> fewDrawn{false};
      if (fewDrawn.load(std::memory_order_relaxed)) {
        constexpr int kChunk = 16 * kFaceBatch;
        alignas(64) uint16_t kept[kChunk + 16];
        for (int from = 0; from < count; from += kChunk) {
          const int n = count - from < kChunk ? count - from : kChunk;
          const int k = keepDrawnFacesAvx512(faces, order + from, n, kept);
          drawn += k;
          runBatches(kept, k, false);
        }
      } else {
        runBatches(order, count, true);
      }
      fewDrawn.store(3 * drawn < 2 * count, std::memory_order_relaxed);
      return;
    }
  }
#endif
  runBatches(order, count, false);
}

}  // namespace raster
