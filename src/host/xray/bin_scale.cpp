#include "host/xray/bin_scale.h"

#include <algorithm>

#include "host/xray/xray_json.h"

namespace host {

uint32_t BinScale::colour(int bin) const {
  uint8_t rgb[3];
  const int span = std::max(1, farthest - nearest);
  binColour(int(79.0 * (bin - nearest) / span + 0.5), rgb);
  return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

BinScale binScale(const FrameXray& x) {
  BinScale s{79, 0};
  for (int b = 0; b < 80; ++b)
    if (x.facesPerBin[size_t(b)] > 0) s.nearest = std::min(s.nearest, b), s.farthest = std::max(s.farthest, b);
  if (s.nearest > s.farthest) s = {0, 79};
  return s;
}

uint32_t depthPixel(const FrameXray& x, const BinScale& scale, int px, int y) {
  const size_t k = size_t(y) * 320 + size_t(px);
  const int bin = x.binsMap[k];
  if (bin == kNoBin) return kNoFaceColour;
  if (x.movedMap[k] && (px + y) % 2 == 0) return kMovedOnColour;
  return scale.colour(bin);
}

}  // namespace host
