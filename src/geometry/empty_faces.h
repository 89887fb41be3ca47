// Which faces draw no pixel, told from their corners' x and y alone, as vector code for
// the listers of front faces (front_faces_avx2.cpp, front_faces_avx512.cpp). Far away most
// front faces are like that; marked in the list, they never reach the bins' run, the
// set-up or the walk. Everything here has internal linkage, so each file that includes
// it compiles its own copy for its vector width.
#pragma once
#include <cstdint>
#include <cstring>

#include "assets/object.h"
#include "geometry/front_faces.h"

namespace {
namespace empty_faces {

// One face a lane, N lanes of 16 bits: the scanline walk's own 16-bit arithmetic, which
// wraps, so the sums and products are done unsigned and only compared or shifted signed.
template <int N>
struct Lanes;
template <>
struct Lanes<16> {
  typedef int16_t Signed __attribute__((vector_size(32)));
  typedef uint16_t Unsigned __attribute__((vector_size(32)));
};
template <>
struct Lanes<32> {
  typedef int16_t Signed __attribute__((vector_size(64)));
  typedef uint16_t Unsigned __attribute__((vector_size(64)));
};

// -1 in the lanes of the faces that certainly draw nothing, 0 in the others (a 0 may
// still draw nothing; the set-up decides those). A face draws nothing when its rows,
// sorted, span no scanline, or when it spans one or two and the walk's spans on them
// are all empty. The corners are sorted by row as the set-up sorts them (ties keep
// their order) and each span computed as the walk computes it: x in 1/64 pixels,
// steps per scanline of 64 x dx / lines truncated, the left edge the long one when
// the width at the middle row is negative. With one or two scanlines every divisor
// is 1 or 2, so no lane divides.
template <int N>
inline typename Lanes<N>::Signed emptyFaces(typename Lanes<N>::Signed x[3], typename Lanes<N>::Signed y[3]) {
  using S = typename Lanes<N>::Signed;
  using U = typename Lanes<N>::Unsigned;
  const auto order = [&](int a, int b) {
    const S swap = y[a] > y[b];
    const S xa = x[a], ya = y[a];
    x[a] = swap ? x[b] : x[a], x[b] = swap ? xa : x[b];
    y[a] = swap ? y[b] : y[a], y[b] = swap ? ya : y[b];
  };
  order(0, 1), order(0, 2), order(1, 2);
  const U topX = U(x[0]), midX = U(x[1]), botX = U(x[2]);
  const U height = U(y[2]) - U(y[0]), linesA = U(y[1]) - U(y[0]), linesB = U(y[2]) - U(y[1]);
  const U one = U{} + 1, two = U{} + 2;

  // The middle row's ratio 64 x linesA / height, for heights 1 and 2.
  const U ratio = height == one ? linesA << 6 : linesA << 5;
  const S leftIsLong = S(((topX - midX) << 6) + ratio * (botX - topX)) < 0;
  // The steps' dividends are multiples of 64, so halving one is exact as a shift.
  const S longDx = height == one ? S((botX - topX) << 6) : S((botX - topX) << 6) >> 1;
  const S aDx = linesA == two ? S((midX - topX) << 6) >> 1 : S((midX - topX) << 6);
  const S bDx = linesB == two ? S((botX - midX) << 6) >> 1 : S((botX - midX) << 6);
  const S top64 = S(topX << 6), mid64 = S(midX << 6);

  // Scanline 0: the long edge at the top; the short one at the top too, or at the
  // middle corner when edge A has no scanline.
  const S short0 = linesA != U{} ? top64 : mid64;
  const S left0 = (leftIsLong ? top64 : short0) >> 6, right0 = (leftIsLong ? short0 : top64) >> 6;
  // Scanline 1, of a face of two.
  const S long1 = S(U(top64) + U(longDx));
  const S short1 = linesA > one ? S(U(top64) + U(aDx)) : S(U(mid64) + (one - linesA) * U(bDx));
  const S left1 = (leftIsLong ? long1 : short1) >> 6, right1 = (leftIsLong ? short1 : long1) >> 6;
  const S drawsPixels = (right0 > left0) | ((height > one) & (right1 > left1));
  return (height == U{}) | ((height <= two) & ~drawsPixels);
}

// The corners of the listed front faces, in list order: x | y << 16 of corner k of entry
// f in xy[k][f]. A lister stores those of its vector loop; the rest come from here. Past
// the last entry, zeros up to a whole vector of the widest path.
struct FrontCorners {
  static constexpr int kPadding = 32;
  // Each row a whole number of 64-byte vectors, so that every row is aligned.
  static constexpr int kRow = (kFaceLimit + kFrontListSlack + kPadding + 15) / 16 * 16;
  alignas(64) uint32_t xy[3][kRow];

  void fill(const Face* faces, const uint32_t* front, int from, int fronts) {
    for (int f = from; f < fronts; ++f)
      for (int k = 0; k < 3; ++k) {
        const ScreenVertex& v = *faces[front[f] & kFaceIndexBits].v[k];
        xy[k][f] = uint32_t(uint16_t(v.x)) | uint32_t(uint16_t(v.y)) << 16;
      }
    for (uint32_t* corner : xy) std::memset(corner + fronts, 0, kPadding * sizeof *corner);
  }
};

// What a lister that marks nothing keeps instead.
struct NoCorners {};

}  // namespace empty_faces
}  // namespace
