#include "format_checks.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace lumivo_import {

namespace {

struct ObjCounts {
  long long vertices = 0, texCoords = 0, normals = 0, faces = 0;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool countObj(const std::string& path, ObjCounts& counts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w[0] == "v") ++counts.vertices;
    else if (w[0] == "vt") ++counts.texCoords;
    else if (w[0] == "vn") ++counts.normals;
    else if (w[0] == "f") ++counts.faces;
  }
  return true;
}

// One index of a face corner: 1..total counts from the start of the file, -1 down to
// -seen from the last element before the line.
bool indexFits(const std::string& text, long long total, long long seen, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value == 0) return false;
  return value > 0 ? value <= total : -value <= seen;
}

}  // namespace

bool checkObjRecords(const std::string& path, std::string& error) {
  ObjCounts total;
  if (!countObj(path, total)) return true;  // the reader says why it cannot open the file
  if (total.faces == 0) {
    error = path + ": has no faces with an area";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  ObjCounts seen;
  long long number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (w[0] == "v" || w[0] == "vt" || w[0] == "vn") {
      const char* what = w[0] == "v" ? "vertex" : w[0] == "vt" ? "texture coordinate" : "normal";
      for (size_t k = 1; k < w.size(); ++k) {
        char* end = nullptr;
        const double value = std::strtod(w[k].c_str(), &end);
        if (end != w[k].c_str() && *end == '\0' && !(std::fabs(value) <= FLT_MAX)) {
          error = where + "the " + what + " has the coordinate " + w[k] + ", which is not a finite number (or beyond the 3.4e38 of single precision)";
          return false;
        }
      }
      (w[0] == "v" ? seen.vertices : w[0] == "vt" ? seen.texCoords : seen.normals) += 1;
    } else if (w[0] == "f" || w[0] == "l" || w[0] == "p") {
      for (size_t k = 1; k < w.size(); ++k) {
        std::vector<std::string> parts;
        std::string part;
        for (char c : w[k]) {
          if (c == '/') parts.push_back(part), part.clear();
          else part += c;
        }
        parts.push_back(part);
        const struct {
          const char *name, *plural;
          long long total, seen;
        } kinds[3] = {{"vertex", "vertices", total.vertices, seen.vertices},
                      {"texture coordinate", "texture coordinates", total.texCoords, seen.texCoords},
                      {"normal", "normals", total.normals, seen.normals}};
        for (size_t j = 0; j < parts.size() && j < 3; ++j) {
          if (j > 0 && parts[j].empty()) continue;
          long long value = 0;
          if (!indexFits(parts[j], kinds[j].total, kinds[j].seen, value)) {
            error = where + "the corner " + w[k] + " names " + kinds[j].name + " " + parts[j] + ", the file has " +
                    std::to_string(kinds[j].total) + " " + (kinds[j].total == 1 ? kinds[j].name : kinds[j].plural);
            if (value < 0) error += " (" + std::to_string(kinds[j].seen) + " before this line)";
            return false;
          }
        }
      }
    }
  }
  return true;
}

namespace {

// The JSON text of a .gltf, or the JSON chunk of a .glb; false with `error` set for a GLB
// whose lengths claim more than the file holds (the reader would reserve them first).
bool gltfJson(const std::string& path, std::string& json, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0) {
    auto word = [&](size_t at) {
      return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
             uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 20) {
      error = path + ": a GLB of " + std::to_string(bytes.size()) + " bytes, shorter than its headers";
      return false;
    }
    const uint32_t total = word(8), length = word(12);
    if (total > bytes.size() || length > bytes.size() - 20) {
      error = path + ": a GLB whose " + (total > bytes.size() ? "header claims " + std::to_string(total)
                                                              : "JSON chunk claims " + std::to_string(length)) +
              " bytes, the file has " + std::to_string(bytes.size());
      return false;
    }
    if (bytes.compare(16, 4, "JSON") != 0) return false;
    json = bytes.substr(20, length);
    return true;
  }
  json.swap(bytes);
  return true;
}

size_t skipSpace(const std::string& text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

// The strings of the top-level array named `key` (a plain scan: names of extensions hold no escapes).
std::vector<std::string> stringArray(const std::string& json, const std::string& key) {
  std::vector<std::string> out;
  const size_t found = json.find("\"" + key + "\"");
  if (found == std::string::npos) return out;
  size_t at = skipSpace(json, found + key.size() + 2);
  if (at >= json.size() || json[at] != ':') return out;
  at = skipSpace(json, at + 1);
  if (at >= json.size() || json[at] != '[') return out;
  for (at = skipSpace(json, at + 1); at < json.size() && json[at] == '"';) {
    const size_t close = json.find('"', at + 1);
    if (close == std::string::npos) break;
    out.push_back(json.substr(at + 1, close - at - 1));
    at = skipSpace(json, close + 1);
    if (at < json.size() && json[at] == ',') at = skipSpace(json, at + 1);
  }
  return out;
}

bool readerHas(const std::string& extension) {
  // Materials, lights and texture transforms only change the look, which the demo makes its own;
  // the reader decodes Draco-compressed meshes.
  static const std::set<std::string> known = {"KHR_lights_punctual", "KHR_texture_transform",
                                              "KHR_draco_mesh_compression"};
  return extension.rfind("KHR_materials_", 0) == 0 || known.count(extension) > 0;
}

}  // namespace

namespace {

constexpr size_t kLongestPlyHeader = 64 * 1024;

bool isPlyType(const std::string& type) {
  static const std::set<std::string> types = {"char",  "uchar", "short",  "ushort",  "int",     "uint",
                                              "float", "double", "int8",  "uint8",   "int16",   "uint16",
                                              "int32", "uint32", "float32", "float64"};
  return types.count(type) > 0;
}

// The reader takes a file whose first three bytes are "ply", in any case, for a PLY file,
// whatever follows them.
bool startsAsPly(const std::string& line) {
  if (line.size() < 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if ((line[i] | 0x20) != "ply"[i]) return false;
  return true;
}

// The magic line itself: the three letters and nothing but blanks after them.
bool isPlyMagicLine(const std::string& line) {
  for (size_t i = 3; i < line.size(); ++i)
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
  return true;
}

bool isCount(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// One line of the header after the magic line; blanks and a final CR allowed.
bool isPlyHeaderLine(const std::string& line) {
  for (char c : line)
    if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\r') return false;
  const std::vector<std::string> w = words(line);
  if (w.empty()) return false;
  if (w[0] == "comment" || w[0] == "obj_info") return true;
  if (w[0] == "format")
    return w.size() == 3 && (w[1] == "ascii" || w[1] == "binary_little_endian" || w[1] == "binary_big_endian");
  if (w[0] == "element") return w.size() == 3 && isCount(w[2]);
  if (w[0] == "property") {
    if (w.size() == 3) return isPlyType(w[1]);
    return w.size() == 5 && w[1] == "list" && isPlyType(w[2]) && isPlyType(w[3]);
  }
  return false;
}

}  // namespace

bool checkPlyHeader(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // the reader says why it cannot open the file
  std::string line;
  if (!std::getline(in, line) || !startsAsPly(line)) return true;  // not a PLY file
  if (!isPlyMagicLine(line)) {
    error = path + ":1: not a line a PLY header can have";
    return false;
  }
  size_t read = line.size() + 1;
  for (int number = 2; std::getline(in, line); ++number) {
    read += line.size() + 1;
    if (read > kLongestPlyHeader) break;
    if (line == "end_header" || line == "end_header\r") return true;
    if (!isPlyHeaderLine(line)) {
      error = path + ":" + std::to_string(number) + ": not a line a PLY header can have";
      return false;
    }
  }
  error = path + ": a PLY header without its end_header line";
  return false;
}

namespace {

// The text of the JSON object that starts at `at` (up to its closing brace), strings skipped.
std::string objectAt(const std::string& json, size_t at) {
  int depth = 0;
  for (size_t k = at; k < json.size(); ++k) {
    if (json[k] == '"') {
      for (++k; k < json.size() && json[k] != '"'; ++k)
        if (json[k] == '\\') ++k;
    } else if (json[k] == '{') {
      ++depth;
    } else if (json[k] == '}' && --depth == 0) {
      return json.substr(at, k - at + 1);
    }
  }
  return json.substr(at);
}

}  // namespace

bool checkGltfExtensions(const std::string& path, std::string& error) {
  std::string json;
  if (!gltfJson(path, json, error)) return error.empty();  // else the reader says what is wrong
  for (const std::string& extension : stringArray(json, "extensionsRequired")) {
    if (!readerHas(extension)) {
      error = path + ": cannot read it as a model: it requires the glTF extension " + extension +
              ", which the reader does not have";
      return false;
    }
  }
  // The reader takes a sparse accessor's count on trust and reads past its buffer without one.
  for (size_t found = json.find("\"sparse\""); found != std::string::npos; found = json.find("\"sparse\"", found + 8)) {
    const size_t open = skipSpace(json, skipSpace(json, found + 8) + 1);
    if (open >= json.size() || json[open] != '{') continue;
    if (objectAt(json, open).find("\"count\"") == std::string::npos) {
      error = path + ": cannot read it as a model: a sparse accessor without its count";
      return false;
    }
  }
  return true;
}

}  // namespace lumivo_import
