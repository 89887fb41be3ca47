#include "host/xray/xray_json.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

const char* styleName(RenderStyle style) {
  switch (style) {
    case Metal: return "metal";
    case PhongTexture: return "phong texture";
    case PhongPlastic: break;
  }
  return "phong plastic";
}

std::string rectJson(const ScreenRect& r) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"minX\": %d, \"minY\": %d, \"maxX\": %d, \"maxY\": %d, \"bytes\": %u}", r.minX,
                r.minY, r.maxX, r.maxY, rectBytes(r));
  return text;
}

std::string vertexJson(const ScreenVertex& v) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"x\": %d, \"y\": %d, \"z\": %d, \"tu\": %d, \"tv\": %d, \"eu\": %d, \"ev\": %d}", v.x,
                v.y, v.z, v.tu, v.tv, v.eu, v.ev);
  return text;
}

template <class T>
std::string orNull(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

// The stage times of one frame, or the mean of several, in microseconds.
std::string stagesJson(const StageFrame& f) {
  static const char* const kKeys[kStageCount] = {"transform", "backFaces", "bins", "setUp", "walk", "copies"};
  std::string json = "{";
  char value[64];
  for (int s = 0; s < kStageCount; ++s) {
    std::snprintf(value, sizeof value, "\"%s\": %.3f, ", kKeys[s], f.micros[size_t(s)]);
    json += value;
  }
  std::snprintf(value, sizeof value, "\"frame\": %.3f}", f.frameMicros);
  return json + value;
}

}  // namespace

void binColour(int bin, uint8_t rgb[3]) {
  if (bin < 0 || bin >= 80) {
    rgb[0] = rgb[1] = rgb[2] = 40;
    return;
  }
  // Near (low bins) warm, far cool: red through yellow and green to blue.
  const double t = bin / 79.0;
  const double r = t < 0.5 ? 1.0 : 2.0 * (1.0 - t);
  const double g = t < 0.5 ? 2.0 * t : 1.0 - 0.6 * (t - 0.5);
  const double b = t < 0.5 ? 0.15 : 0.15 + 1.7 * (t - 0.5);
  rgb[0] = uint8_t(40 + 215 * r), rgb[1] = uint8_t(40 + 215 * g), rgb[2] = uint8_t(40 + 215 * (b > 1 ? 1 : b));
}

std::string xrayJson(const FrameXray& x, const View& view) {
  std::string json = "{\n";
  char line[256];
  std::snprintf(line, sizeof line,
                "  \"view\": {\"style\": \"%s\", \"bump\": %s, \"fill\": %s, \"angleX\": %d, \"angleY\": %d, "
                "\"distance\": %d},\n",
                styleName(view.renderStyle), view.bumpOn ? "true" : "false", x.filled ? "true" : "false", view.angleX,
                view.angleY, view.viewDistance);
  json += line;
  std::snprintf(line, sizeof line,
                "  \"counts\": {\"faces\": %zu, \"front\": %d, \"back\": %d, \"drawn\": %d, \"movedOn\": %d, "
                "\"dropped\": %d},\n",
                x.faces.size(), x.frontFaces, x.backFaces, x.drawnFaces, x.movedOn, x.dropped);
  json += line;
  json += "  \"restored\": " + rectJson(x.restored) + ",\n";
  json += "  \"copied\": " + rectJson(x.copied) + ",\n";
  const StageHistory& h = x.stages;
  const int meanOf = std::min(h.size(), kMeanFrames);
  json += "  \"stageMicros\": {\"framesTimed\": " + std::to_string(h.size()) +
          ", \"meanOf\": " + std::to_string(meanOf) +
          ", \"last\": " + (h.size() ? stagesJson(h.at(h.size() - 1)) : std::string("null")) +
          ", \"mean\": " + (h.size() ? stagesJson(h.mean(kMeanFrames)) : std::string("null")) + "},\n";
  json += "  \"facesPerBin\": [";
  for (size_t b = 0; b < x.facesPerBin.size(); ++b) json += (b ? ", " : "") + std::to_string(x.facesPerBin[b]);
  json += "],\n  \"faces\": [";
  for (size_t i = 0; i < x.faces.size(); ++i) {
    const FaceXray& f = x.faces[i];
    const char* dropped = f.outOfRange ? "\"out of range\"" : f.noRoom ? "\"no room\"" : "null";
    json += i ? ",\n    " : "\n    ";
    json += "{\"index\": " + std::to_string(f.index) + ", \"front\": " + (f.front ? "true" : "false") +
            ", \"bin\": " + orNull(f.bin) + ", \"wantedBin\": " + std::to_string(f.wantedBin) +
            ", \"movedOn\": " + (f.movedOn ? "true" : "false") + ", \"dropped\": " + dropped +
            ", \"order\": " + orNull(f.order) + ", \"filler\": " +
            (f.filler ? "\"" + std::string(f.filler) + "\"" : std::string("null")) + ", \"vertices\": [" +
            vertexJson(f.vertices[0]) + ", " + vertexJson(f.vertices[1]) + ", " + vertexJson(f.vertices[2]) + "]}";
  }
  json += "\n  ]\n}\n";
  return json;
}

}  // namespace host
