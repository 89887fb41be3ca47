#include "host/xray/face_replay.h"

#include <algorithm>
#include <cstring>

#include "platform/buffers.h"
#include "raster/fillers.h"
#include "raster/raster_state.h"
#include "raster/walk_listing.h"
#include "shading/tables.h"

namespace host {

std::vector<int> drawingOrder(const FrameXray& x) {
  std::vector<int> order(size_t(x.drawnFaces), -1);
  for (const FaceXray& f : x.faces)
    if (f.order && *f.order < x.drawnFaces) order[size_t(*f.order)] = f.index;
  std::erase(order, -1);
  return order;
}

std::optional<int> faceInOrder(const FrameXray& x, std::optional<int> face, int step) {
  const std::vector<int> order = drawingOrder(x);
  if (order.empty()) return face;
  int at = -1;
  if (face && *face >= 0 && *face < int(x.faces.size()) && x.faces[size_t(*face)].order) at = *x.faces[size_t(*face)].order;
  if (at < 0) return order[step > 0 ? 0 : order.size() - 1];
  const int n = int(order.size());
  return order[size_t(((at + step) % n + n) % n)];
}

void drawFacesOnto(const FrameXray& x, const std::vector<int>& faces, const View& view, std::vector<uint8_t>& target) {
  if (target.size() != kBlockSize) return;
  using Filler = void (*)(const ScreenVertex&, const ScreenVertex&, const ScreenVertex&, const FillMaps&);
  const bool bump = view.bumpOn != 0;
  const Filler filler = view.renderStyle == PhongTexture ? (bump ? fillBumpTexturedTriangle : fillTexturedTriangle)
                                                         : (bump ? fillBumpEnvTriangle : fillEnvTriangle);
  const Buffers& b = state::buffers;
  const FillMaps maps{b.envMap, b.textureMap, b.bumpMap, state::tables.ShadeTable, target.data()};
  // The fillers keep their chains in the rasterizer's state: it is left as the frame left it.
  const raster::EdgeWalk kept = state::raster.edgeWalk;
  for (int i : faces) {
    const FaceXray& f = x.faces[size_t(i)];
    filler(f.vertices[0], f.vertices[1], f.vertices[2], maps);
  }
  state::raster.edgeWalk = kept;
}

std::vector<uint8_t> replayFaces(const FrameXray& x, const std::vector<int>& order, int count, const View& view) {
  std::vector<uint8_t> target(kBlockSize, 0);
  if (state::buffers.backgroundBuffer) std::memcpy(target.data(), state::buffers.backgroundBuffer, kScreenBytes);
  count = std::clamp(count, 0, int(order.size()));
  drawFacesOnto(x, std::vector<int>(order.begin(), order.begin() + count), view, target);
  return target;
}

std::optional<int> faceAt(const FrameXray& x, const std::vector<int>& order, int px, int py, bool bump) {
  if (px < 0 || py < 0 || px >= 320 || py >= 200) return std::nullopt;
  const int offset = py * 320 + px;
  for (auto k = order.rbegin(); k != order.rend(); ++k) {
    const FaceXray& f = x.faces[size_t(*k)];
    const raster::WalkListing walk = raster::listWalk(f.vertices[0], f.vertices[1], f.vertices[2], bump);
    for (const raster::WalkSpan& s : walk.spans) {
      const int past = offset < s.offset ? offset + int(kBlockSize) : offset;  // a span may run past 65535
      if (past < s.offset + s.count) return *k;
    }
  }
  return std::nullopt;
}

}  // namespace host
