/*
 * Turns the magnifier's and the slow motion's state into JSON text, joined piece by piece.
 * magnifierJson runs raster::listWalk on the face again with the view's bump flag, while
 * slowMotionJson only reads the SlowMotion it is given. Both describe a face through faceFields,
 * so its index, order and bin have the same keys in each.
 */
#include "host/xray/panel_json.h"

#include <cstdio>

#include "raster/walk_listing.h"

namespace host {
namespace {

// A piece over 255 characters would lose its end and leave broken JSON, so long output is joined
// from several calls.
std::string format(const char* f, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, f, values...);
  return text;
}

std::string vertexJson(const ScreenVertex& v) {
  return format("{\"x\": %d, \"y\": %d, \"z\": %d, \"tu\": %d, \"tv\": %d, \"eu\": %d, \"ev\": %d}", v.x, v.y, v.z, v.tu,
                v.tv, v.eu, v.ev);
}

// Gives bare fields without braces, so that each caller can set them inside an object of its own.
// A face that was not drawn has null for its order.
std::string faceFields(const FaceXray& f) {
  std::string s = format("\"face\": %d, \"order\": ", f.index);
  s += f.order ? std::to_string(*f.order) : "null";
  s += ", \"bin\": " + (f.bin ? std::to_string(*f.bin) : std::string("null"));
  return s;
}

}  // namespace

std::string magnifierJson(const FrameXray& x, const View& view, std::optional<int> face, int span,
                          std::optional<PickedPixel> picked) {
  // Made before the face is checked because both results carry it: a click that hit no face still
  // reports its pixel.
  const std::string pickedJson =
      "\"picked\": " + (picked ? format("{\"x\": %d, \"y\": %d}", picked->x, picked->y) : std::string("null"));
  if (!face || *face < 0 || *face >= int(x.faces.size())) return "{\"face\": null, " + pickedJson + "}";
  const FaceXray& f = x.faces[size_t(*face)];
  const raster::WalkListing walk = raster::listWalk(f.vertices[0], f.vertices[1], f.vertices[2], view.bumpOn != 0);
  // A span past the end is reported as -1, so the page never gets an index outside the spans
  // array.
  if (span >= int(walk.spans.size())) span = -1;
  std::string json = "{" + faceFields(f) + ", " + pickedJson + ", \"vertices\": [" + vertexJson(f.vertices[0]) + ", " +
                     vertexJson(f.vertices[1]) + ", " + vertexJson(f.vertices[2]) + "]";
  json += format(", \"textured\": %s, \"drawn\": %s, \"bumpDropped\": %s, \"top\": %d, \"bottom\": %d",
                 view.renderStyle == PhongTexture ? "true" : "false", walk.drawn ? "true" : "false",
                 walk.bumpDropped ? "true" : "false", walk.top, walk.bottom);
  json += format(", \"steps\": {\"tu\": %d, \"tv\": %d, \"eu\": %d, \"ev\": %d}", walk.stepTu, walk.stepTv, walk.stepEu,
                 walk.stepEv);
  json += format(", \"span\": %d, \"spans\": [", span);
  for (size_t k = 0; k < walk.spans.size(); ++k) {
    const raster::WalkSpan& s = walk.spans[k];
    // The separator goes before every span but the first, which keeps the array valid for none,
    // one or many.
    json += format("%s{\"row\": %d, \"leftX\": %d, \"rightX\": %d, \"leftStep\": %d, \"rightStep\": %d, \"tu\": %u, "
                   "\"tv\": %u, \"eu\": %u, \"ev\": %u, \"offset\": %u, \"count\": %d}",
                   k ? ", " : "", s.row, s.leftX, s.rightX, s.leftStep, s.rightStep, s.tu, s.tv, s.eu, s.ev, s.offset,
                   s.count);
  }
  return json + "]}";
}

std::string slowMotionJson(const SlowMotion& slow) {
  std::string json = format("{\"shown\": %d, \"faces\": %d, \"speed\": %d, \"held\": %s", slow.shown(), slow.faces(),
                            slow.speed(), slow.held() ? "true" : "false");
  // Before the first face there is no pointer to follow, and the object then holds a null face
  // with no order or bin keys.
  const FaceXray* f = slow.faceJustDrawn();
  json += f ? ", " + faceFields(*f) : std::string(", \"face\": null");
  return json + "}";
}

}  // namespace host
