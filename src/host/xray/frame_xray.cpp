#include "host/xray/frame_xray.h"

#include <algorithm>

#include "assets/object.h"
#include "geometry/bins.h"
#include "raster/coverage.h"

namespace host {
namespace {

const char* fillerName(const View& view) {
  const bool bump = view.bumpOn != 0;
  if (view.renderStyle == PhongTexture) return bump ? "fillBumpTexturedTriangle" : "fillTexturedTriangle";
  return bump ? "fillBumpEnvTriangle" : "fillEnvTriangle";
}

// The bins as binFaces fills them: front faces in file order, a full bin passing a face
// on to the next farther one, a face outside 0..79 or with no room left dropped.
void placeInBins(FrameXray& x, std::array<std::vector<int>, 80>& bins) {
  for (FaceXray& f : x.faces) {
    if (!f.front) continue;
    if (f.wantedBin < 0 || f.wantedBin >= kBinCount) {
      f.outOfRange = true;
      ++x.dropped, ++x.droppedOutOfRange;
      continue;
    }
    int bin = f.wantedBin;
    while (bin < kBinCount && int(bins[size_t(bin)].size()) >= kBinCapacity) ++bin;
    if (bin == kBinCount) {
      f.noRoom = true;
      ++x.dropped, ++x.droppedNoRoom;
      continue;
    }
    f.bin = bin;
    f.movedOn = bin != f.wantedBin;
    x.movedOn += f.movedOn;
    x.movedOnPerBin[size_t(bin)] += f.movedOn;
    bins[size_t(bin)].push_back(f.index);
    ++x.facesPerBin[size_t(bin)];
  }
}

}  // namespace

uint32_t rectBytes(const ScreenRect& rect) {
  const int first = int16_t(rect.minX >> 2), end = int16_t(int16_t(rect.maxX + 3) >> 2);
  const int rows = rect.maxY - rect.minY + 1;
  if (end <= first || rows <= 0) return 0;
  return uint32_t(4 * (end - first) * rows);
}

FrameXray gatherFrameXray(const View& view, const FrameRects& rects) {
  const Object& object = state::object;
  FrameXray x;
  x.restored = rects.restoredRect;
  x.copied = rects.blitRect;
  x.filled = view.fillOn == 1;
  x.faces.resize(size_t(object.faceCount));
  for (int i = 0; i < object.faceCount; ++i) {
    const Face& face = object.faces[i];
    FaceXray& f = x.faces[size_t(i)];
    f.index = i;
    f.front = isFrontFace(face);
    f.wantedBin = (face.v[0]->z >> 11) + (face.v[1]->z >> 11) + (face.v[2]->z >> 11) + 40;
    for (int k = 0; k < 3; ++k) f.vertices[k] = *face.v[k];
    (f.front ? x.frontFaces : x.backFaces) += 1;
  }
  x.binsMap.assign(kScreenBytes, uint8_t(kNoBin));
  x.movedMap.assign(kScreenBytes, 0);
  if (!x.filled) return x;

  std::array<std::vector<int>, 80> bins;
  placeInBins(x, bins);
  // Far to near, each bin in insertion order; each face's pixels painted with its bin.
  std::vector<uint8_t> painted(kBlockSize, uint8_t(kNoBin)), moved(kBlockSize, 0);
  const char* filler = fillerName(view);
  int order = 0;
  for (int bin = kBinCount - 1; bin >= 0; --bin)
    for (int i : bins[size_t(bin)]) {
      FaceXray& f = x.faces[size_t(i)];
      f.order = order++;
      f.filler = filler;
      coverTriangle(f.vertices[0], f.vertices[1], f.vertices[2], view.bumpOn != 0, uint8_t(bin), painted.data());
      coverTriangle(f.vertices[0], f.vertices[1], f.vertices[2], view.bumpOn != 0, f.movedOn, moved.data());
    }
  x.drawnFaces = order;
  std::copy(painted.begin(), painted.begin() + kScreenBytes, x.binsMap.begin());
  std::copy(moved.begin(), moved.begin() + kScreenBytes, x.movedMap.begin());
  return x;
}

}  // namespace host
