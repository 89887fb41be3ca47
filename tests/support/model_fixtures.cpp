#include "support/model_fixtures.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using Vec3 = std::array<float, 3>;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

std::string base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t k = 0; k < bytes.size(); k += 3) {
    const uint32_t n = uint32_t(bytes[k]) << 16 | (k + 1 < bytes.size() ? uint32_t(bytes[k + 1]) << 8 : 0) |
                       (k + 2 < bytes.size() ? bytes[k + 2] : 0);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += k + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += k + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

template <typename T>
void append(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

void pad(std::vector<uint8_t>& out, uint8_t with) {
  while (out.size() % 4 != 0) out.push_back(with);
}

// The vertex data of a glTF buffer and the JSON describing it, with an optional image after it.
struct GltfParts {
  std::vector<uint8_t> buffer;
  std::string accessorsAndViews;
};

GltfParts gltfParts(const FixtureModel& model, const std::vector<uint8_t>& png) {
  GltfParts parts;
  std::vector<uint8_t>& b = parts.buffer;
  const size_t n = model.positions.size();
  Vec3 low = model.positions[0], high = model.positions[0];
  for (const Vec3& p : model.positions) {
    for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
    for (float c : p) append(b, c);
  }
  for (const Vec3& m : model.normals) {
    for (float c : m) append(b, c);
  }
  for (const auto& t : model.texCoords) {
    append(b, t[0]);
    append(b, 1.0f - t[1]);  // glTF's v grows downward
  }
  const size_t indexOffset = b.size();
  for (const auto& f : model.triangles) {
    for (uint16_t k : f) append(b, k);
  }
  pad(b, 0);
  const size_t imageOffset = b.size();
  b.insert(b.end(), png.begin(), png.end());
  pad(b, 0);
  std::ostringstream j;
  j << "\"accessors\":["
    << "{\"bufferView\":0,\"componentType\":5126,\"count\":" << n << ",\"type\":\"VEC3\",\"min\":[" << low[0] << ","
    << low[1] << "," << low[2] << "],\"max\":[" << high[0] << "," << high[1] << "," << high[2] << "]},"
    << "{\"bufferView\":1,\"componentType\":5126,\"count\":" << n << ",\"type\":\"VEC3\"},"
    << "{\"bufferView\":2,\"componentType\":5126,\"count\":" << n << ",\"type\":\"VEC2\"},"
    << "{\"bufferView\":3,\"componentType\":5123,\"count\":" << 3 * model.triangles.size()
    << ",\"type\":\"SCALAR\"}],"
    << "\"bufferViews\":["
    << "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" << 12 * n << "},"
    << "{\"buffer\":0,\"byteOffset\":" << 12 * n << ",\"byteLength\":" << 12 * n << "},"
    << "{\"buffer\":0,\"byteOffset\":" << 24 * n << ",\"byteLength\":" << 8 * n << "},"
    << "{\"buffer\":0,\"byteOffset\":" << indexOffset << ",\"byteLength\":" << 6 * model.triangles.size() << "}";
  if (!png.empty()) j << ",{\"buffer\":0,\"byteOffset\":" << imageOffset << ",\"byteLength\":" << png.size() << "}";
  j << "]";
  parts.accessorsAndViews = j.str();
  return parts;
}

std::string gltfJson(const GltfParts& parts, const std::string& bufferUri, const std::vector<NodePlacement>& nodes,
                     bool texture) {
  std::ostringstream j;
  j << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[";
  for (size_t k = 0; k < nodes.size(); ++k) j << (k ? "," : "") << k;
  j << "]}],\"nodes\":[";
  for (size_t k = 0; k < nodes.size(); ++k) {
    const auto& t = nodes[k].translation;
    const auto& s = nodes[k].scale;
    j << (k ? "," : "") << "{\"mesh\":0,\"translation\":[" << t[0] << "," << t[1] << "," << t[2] << "],\"scale\":["
      << s[0] << "," << s[1] << "," << s[2] << "]}";
  }
  j << "],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},"
       "\"indices\":3"
    << (texture ? ",\"material\":0" : "") << "}]}],";
  if (texture) {
    j << "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
         "\"textures\":[{\"source\":0}],\"images\":[{\"bufferView\":4,\"mimeType\":\"image/png\"}],";
  }
  j << parts.accessorsAndViews << ",\"buffers\":[{\"byteLength\":" << parts.buffer.size()
    << (bufferUri.empty() ? "" : ",\"uri\":\"" + bufferUri + "\"") << "}]}";
  return j.str();
}

}  // namespace

FixtureModel sphereModel(int rings, int segments) {
  FixtureModel m;
  const double pi = std::acos(-1.0);
  auto add = [&](double theta, double phi, float u, float v) {
    // the poles and the seam exactly where their neighbours are, so that positions match bit for bit
    const double r = theta == 0 || theta == pi ? 0 : std::sin(theta);
    const double y = theta == 0 ? 1 : theta == pi ? -1 : std::cos(theta);
    const Vec3 p{float(r * std::sin(phi)), float(y), float(r * std::cos(phi))};
    m.positions.push_back(p);
    m.normals.push_back(p);
    m.texCoords.push_back({u, v});
  };
  // a pole vertex for each segment, so that each keeps its own texture coordinate
  const float around = float(segments), down = float(rings);
  for (int j = 0; j < segments; ++j) add(0, 2 * pi * (j + 0.5) / segments, (float(j) + 0.5f) / around, 1);
  for (int i = 1; i < rings; ++i) {
    for (int j = 0; j <= segments; ++j) {
      add(pi * i / rings, 2 * pi * (j % segments) / segments, float(j) / around, 1 - float(i) / down);
    }
  }
  for (int j = 0; j < segments; ++j) add(pi, 2 * pi * (j + 0.5) / segments, (float(j) + 0.5f) / around, 0);
  auto ring = [&](int i, int j) { return uint16_t(segments + (i - 1) * (segments + 1) + j); };
  auto face = [&](uint16_t a, uint16_t b, uint16_t c) {
    // outward and counter-clockwise seen from outside, whichever way round the bands run
    const Vec3 n = cross(minus(m.positions[b], m.positions[a]), minus(m.positions[c], m.positions[a]));
    const Vec3& p = m.positions[a];
    if (n[0] * p[0] + n[1] * p[1] + n[2] * p[2] >= 0) m.triangles.push_back({a, b, c});
    else m.triangles.push_back({a, c, b});
  };
  const uint16_t bottom = uint16_t(segments + (rings - 1) * (segments + 1));
  for (int j = 0; j < segments; ++j) {
    face(uint16_t(j), ring(1, j), ring(1, j + 1));
    for (int i = 1; i + 1 < rings; ++i) {
      face(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
      face(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
    }
    face(uint16_t(bottom + j), ring(rings - 1, j + 1), ring(rings - 1, j));
  }
  return m;
}

std::vector<uint8_t> pngBytes(int width, int height, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  bytes.resize(size);
  return bytes;
}

std::string objText(const FixtureModel& model, const std::string& materialLibrary, const std::string& material) {
  std::ostringstream o;
  o.precision(9);
  if (!materialLibrary.empty()) o << "mtllib " << materialLibrary << "\n";
  for (const Vec3& p : model.positions) o << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
  for (const auto& t : model.texCoords) o << "vt " << t[0] << " " << t[1] << "\n";
  for (const Vec3& n : model.normals) o << "vn " << n[0] << " " << n[1] << " " << n[2] << "\n";
  if (!material.empty()) o << "usemtl " << material << "\n";
  for (const auto& f : model.triangles) {
    o << "f";
    for (uint16_t k : f) o << " " << k + 1 << "/" << k + 1 << "/" << k + 1;
    o << "\n";
  }
  return o.str();
}

std::string gltfText(const FixtureModel& model, const std::vector<NodePlacement>& nodes) {
  const GltfParts parts = gltfParts(model, {});
  return gltfJson(parts, "data:application/octet-stream;base64," + base64(parts.buffer), nodes, false);
}

std::vector<uint8_t> glbBytes(const FixtureModel& model, const std::vector<uint8_t>& png) {
  const GltfParts parts = gltfParts(model, png);
  std::string json = gltfJson(parts, "", {NodePlacement{}}, !png.empty());
  while (json.size() % 4 != 0) json += ' ';
  std::vector<uint8_t> out;
  append(out, uint32_t(0x46546C67));  // "glTF"
  append(out, uint32_t(2));
  append(out, uint32_t(12 + 8 + json.size() + 8 + parts.buffer.size()));
  append(out, uint32_t(json.size()));
  append(out, uint32_t(0x4E4F534A));  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  append(out, uint32_t(parts.buffer.size()));
  append(out, uint32_t(0x004E4942));  // "BIN\0"
  out.insert(out.end(), parts.buffer.begin(), parts.buffer.end());
  return out;
}

std::string plyText(const FixtureModel& model) {
  std::ostringstream o;
  o.precision(9);
  o << "ply\nformat ascii 1.0\nelement vertex " << model.positions.size()
    << "\nproperty float x\nproperty float y\nproperty float z\n"
       "property float nx\nproperty float ny\nproperty float nz\nproperty float s\nproperty float t\n"
       "element face "
    << model.triangles.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (size_t k = 0; k < model.positions.size(); ++k) {
    const Vec3& p = model.positions[k];
    const Vec3& n = model.normals[k];
    o << p[0] << " " << p[1] << " " << p[2] << " " << n[0] << " " << n[1] << " " << n[2] << " "
      << model.texCoords[k][0] << " " << model.texCoords[k][1] << "\n";
  }
  for (const auto& f : model.triangles) o << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
  return o.str();
}

std::vector<uint8_t> stlBytes(const FixtureModel& model) {
  std::vector<uint8_t> out(80, ' ');
  append(out, uint32_t(model.triangles.size()));
  for (const auto& f : model.triangles) {
    const Vec3& a = model.positions[f[0]];
    const Vec3& b = model.positions[f[1]];
    const Vec3& c = model.positions[f[2]];
    Vec3 n = cross(minus(b, a), minus(c, a));
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& x : n) x /= length;
    for (const Vec3& v : {n, a, b, c}) {
      for (float x : v) append(out, x);
    }
    append(out, uint16_t(0));
  }
  return out;
}
