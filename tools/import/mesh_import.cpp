#include "mesh_import.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "vec3.h"

namespace lumivo_import {

namespace {

// Faces without area (as at the poles of a sphere, where many vertices meet) show
// nothing; leaving them out frees room within the limits. Returns how many went.
size_t dropFacesWithoutArea(SourceModel& mesh) {
  std::vector<unsigned int> kept;
  for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
    const Vec3 a = Vec3::of(mesh.vertices[mesh.indices[f]].position);
    const Vec3 b = Vec3::of(mesh.vertices[mesh.indices[f + 1]].position);
    const Vec3 c = Vec3::of(mesh.vertices[mesh.indices[f + 2]].position);
    if (!cross(b - a, c - a).isZero()) {
      kept.insert(kept.end(), mesh.indices.begin() + std::ptrdiff_t(f), mesh.indices.begin() + std::ptrdiff_t(f + 3));
    }
  }
  const size_t dropped = (mesh.indices.size() - kept.size()) / 3;
  mesh.indices.swap(kept);
  return dropped;
}

// A face given again on the same vertices with the same winding (from any corner) adds
// nothing, and many copies make the simplifier quadratic. The first of each stays, in
// order. Returns how many went.
size_t dropRepeatedFaces(SourceModel& mesh) {
  using Corners = std::array<unsigned int, 3>;
  const size_t faces = mesh.indices.size() / 3;
  std::vector<std::pair<Corners, size_t>> keyed(faces);
  for (size_t f = 0; f < faces; ++f) {
    Corners c = {mesh.indices[3 * f], mesh.indices[3 * f + 1], mesh.indices[3 * f + 2]};
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    keyed[f] = {c, f};
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<bool> repeated(faces, false);
  for (size_t k = 1; k < faces; ++k) repeated[keyed[k].second] = keyed[k].first == keyed[k - 1].first;
  std::vector<unsigned int> kept;
  kept.reserve(mesh.indices.size());
  for (size_t f = 0; f < faces; ++f) {
    const auto corners = mesh.indices.begin() + std::ptrdiff_t(3 * f);
    if (!repeated[f]) kept.insert(kept.end(), corners, corners + 3);
  }
  const size_t dropped = faces - kept.size() / 3;
  mesh.indices.swap(kept);
  return dropped;
}

size_t usedVertexCount(const std::vector<unsigned int>& indices, size_t vertexCount) {
  std::vector<bool> used(vertexCount, false);
  size_t count = 0;
  for (unsigned int k : indices) {
    if (!used[k]) used[k] = true, ++count;
  }
  return count;
}

// Reduces the triangles until both counts fit; false when meshoptimizer cannot get there.
bool simplifyToFit(SourceModel& mesh, size_t maxVertices, size_t maxFaces, MeshReport& report) {
  std::vector<float> positions;
  for (const SourceVertex& v : mesh.vertices) positions.insert(positions.end(), v.position.begin(), v.position.end());
  const std::vector<unsigned int> source = mesh.indices;
  size_t targetFaces = std::min(source.size() / 3, maxFaces);
  for (int attempt = 0; attempt < 40 && targetFaces > 0; ++attempt) {
    std::vector<unsigned int> result(source.size());
    float error = 0;
    size_t count = meshopt_simplify(result.data(), source.data(), source.size(), positions.data(), mesh.vertices.size(),
                                    3 * sizeof(float), targetFaces * 3, 1.0f, 0, &error);
    report.sloppy = count / 3 > maxFaces;
    if (report.sloppy) {
      // borders and seams hold the careful simplifier back; the sloppy one ignores them
      count = meshopt_simplifySloppy(result.data(), source.data(), source.size(), positions.data(),
                                     mesh.vertices.size(), 3 * sizeof(float), targetFaces * 3, 1.0f, &error);
    }
    result.resize(count);
    const size_t vertices = usedVertexCount(result, mesh.vertices.size());
    if (count > 0 && count / 3 <= maxFaces && vertices <= maxVertices) {
      mesh.indices = result;
      report.simplifyError = error;
      return true;
    }
    const double shrink = vertices > maxVertices ? 0.97 * double(maxVertices) / double(vertices) : 0.9;
    targetFaces = std::min(static_cast<size_t>(double(targetFaces) * shrink), targetFaces - 1);
  }
  return false;
}

// Drops the vertices no face uses, keeping the order of first use.
void compact(SourceModel& mesh) {
  std::vector<unsigned int> remap(mesh.vertices.size(), ~0u);
  std::vector<SourceVertex> kept;
  for (unsigned int& k : mesh.indices) {
    if (remap[k] == ~0u) {
      remap[k] = static_cast<unsigned int>(kept.size());
      kept.push_back(mesh.vertices[k]);
    }
    k = remap[k];
  }
  mesh.vertices.swap(kept);
}

Vec3 toDemoAxes(const std::array<float, 3>& p) {
  // The file: y up, the front toward +z (as OBJ and glTF have it). Demo: z up, the front toward -y. A rotation, so the
  // winding of the faces stays counter-clockwise as seen from their front.
  return {p[0], -double(p[2]), p[1]};
}

int16_t roundToInt16(double value) { return static_cast<int16_t>(std::lround(value)); }

int16_t texel(double value) { return static_cast<int16_t>(std::clamp(std::lround(value * 255), 0L, 255L)); }

// Texture coordinates repeat outside 0..1.
double repeat(double t) { return t >= 0 && t <= 1 ? t : t - std::floor(t); }

// Says on its stream what a slow import is doing, once it has taken longer than `after`
// seconds: on each new step, and every five seconds within one.
class ProgressLine {
 public:
  ProgressLine(std::ostream* out, double after, const std::string& path)
      : out_(out), after_(after), path_(path), started_(std::chrono::steady_clock::now()) {}

  void note(const std::string& doing) {
    if (!out_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (seconds < after_ || (doing == last_ && seconds < lastAt_ + 5)) return;
    *out_ << "lumivo-import: " << path_ << ": " << doing << " (" << static_cast<long>(seconds) << " s so far)\n";
    out_->flush();
    last_ = doing;
    lastAt_ = seconds;
  }

 private:
  std::ostream* out_;
  double after_;
  std::string path_;
  std::chrono::steady_clock::time_point started_;
  std::string last_;
  double lastAt_ = 0;
};

// Step 1: the model read, its faces without area and repeated faces left out, its unused vertices dropped.
bool readFaces(const std::string& path, const MeshOptions& options, SourceModel& source, MeshReport& report,
               ProgressLine& progress, std::string& error) {
  progress.note("reading");
  if (!readModel(path, source, error, [&] { progress.note("reading"); }, options.reader)) return false;
  report.format = source.format;
  report.meshes = source.meshes;
  report.corners = source.corners;
  report.texture = source.texture;
  report.faceless = dropFacesWithoutArea(source);
  report.repeated = dropRepeatedFaces(source);
  if (source.indices.empty()) {
    error = path + ": has no faces with an area";
    return false;
  }
  compact(source);
  report.sourceVertices = source.vertices.size();
  report.sourceFaces = source.indices.size() / 3;
  return true;
}

// Step 2: simplified when over the limits of one side.
bool fitToLimits(const std::string& path, const MeshOptions& options, SourceModel& source, MeshReport& report,
                 ProgressLine& progress, std::string& error) {
  const size_t sides = options.doubleSided ? 2 : 1;
  const size_t maxVertices = assetkit::kMaxVertices / sides;
  const size_t maxFaces = assetkit::kMaxFaces / sides;
  if (source.vertices.size() > maxVertices || source.indices.size() / 3 > maxFaces) {
    report.simplified = true;
    progress.note("simplifying " + std::to_string(report.sourceFaces) + " faces");
    if (!simplifyToFit(source, maxVertices, maxFaces, report)) {
      error = path + ": " + std::to_string(report.sourceVertices) + " vertices and " +
              std::to_string(report.sourceFaces) + " faces cannot be simplified to the limits of " +
              std::to_string(maxVertices) + " vertices and " + std::to_string(maxFaces) + " faces" +
              (options.doubleSided ? " a side" : "");
      return false;
    }
  }
  compact(source);
  return true;
}

// The positions in the demo's axes, the bounding box centred on the origin and the
// farthest vertex at the radius; the box and scale kept for projecting the texture.
struct Placement {
  std::vector<Vec3> positions;
  Vec3 low, high, centre;
  double scale = 1;
};

// Step 3.
bool place(const std::string& path, const MeshOptions& options, const SourceModel& source, Placement& placed,
           std::string& error) {
  const size_t n = source.vertices.size();
  placed.positions.resize(n);
  placed.low = {1e300, 1e300, 1e300};
  placed.high = {-1e300, -1e300, -1e300};
  for (size_t k = 0; k < n; ++k) {
    placed.positions[k] = toDemoAxes(source.vertices[k].position);
    placed.low = lowest(placed.low, placed.positions[k]);
    placed.high = highest(placed.high, placed.positions[k]);
  }
  placed.centre = (placed.low + placed.high) / 2;
  double farthest = 0;
  for (Vec3& p : placed.positions) {
    p = p - placed.centre;
    farthest = std::max(farthest, p.length());
  }
  if (!(farthest > 0) || !std::isfinite(farthest)) {
    error = path + ": all its vertices lie on one point";
    return false;
  }
  const double radius = std::min(options.radius, double(assetkit::kMaxRadius) - 1);
  placed.scale = radius / farthest;
  for (Vec3& p : placed.positions) p = p * placed.scale;
  return true;
}

// Step 4: the file's normals where every vertex has one, else from the faces,
// area-weighted over all vertices at the same position (so seams of the texture leave no
// crease). One normal a face (STL) would show every facet, so those are computed too.
std::vector<Vec3> vertexNormals(const SourceModel& source, const std::vector<Vec3>& positions, MeshReport& report) {
  const size_t n = source.vertices.size();
  const auto hasNormal = [](const SourceVertex& v) { return v.hasNormal; };
  const bool fileNormals =
      !source.faceNormalsOnly && std::all_of(source.vertices.begin(), source.vertices.end(), hasNormal);
  const bool someNormals = std::any_of(source.vertices.begin(), source.vertices.end(), hasNormal);
  report.normals = fileNormals              ? NormalSource::File
                   : source.faceNormalsOnly ? NormalSource::ComputedFaceNormalsOnly
                   : someNormals            ? NormalSource::ComputedSomeMissing
                                            : NormalSource::ComputedNoneInFile;
  std::vector<Vec3> normal(n);
  if (fileNormals) {
    for (size_t k = 0; k < n; ++k) normal[k] = toDemoAxes(source.vertices[k].normal);
    return normal;
  }
  std::map<std::array<float, 3>, size_t> places;
  std::vector<size_t> place(n);
  for (size_t k = 0; k < n; ++k) place[k] = places.emplace(source.vertices[k].position, places.size()).first->second;
  std::vector<Vec3> sum(places.size());
  for (size_t f = 0; f + 2 < source.indices.size(); f += 3) {
    const Vec3& a = positions[source.indices[f]];
    const Vec3 area = cross(positions[source.indices[f + 1]] - a, positions[source.indices[f + 2]] - a);
    for (size_t corner = 0; corner < 3; ++corner) sum[place[source.indices[f + corner]]] += area;
  }
  for (size_t k = 0; k < n; ++k) normal[k] = sum[place[k]];
  return normal;
}

// Step 5: the demo's records, the back surface (normals turned, winding reversed) after the front.
assetkit::Mesh demoMesh(const SourceModel& source, const Placement& placed, const std::vector<Vec3>& normal,
                        size_t sides, MeshReport& report) {
  assetkit::Mesh mesh;
  const size_t n = source.vertices.size();
  const Vec3 &low = placed.low, &high = placed.high, &centre = placed.centre;
  for (size_t side = 0; side < sides; ++side) {
    const double sign = side == 0 ? 1 : -1;
    for (size_t k = 0; k < n; ++k) {
      const Vec3& p = placed.positions[k];
      mesh.positions.push_back({roundToInt16(p.x), roundToInt16(p.y), roundToInt16(p.z)});
      Vec3 m = normal[k];
      double length = m.length();
      if (!(length > 0) || !std::isfinite(length)) m = {0, -1, 0}, length = 1;  // no area: face the viewer
      const Vec3 scaled = m * (sign * assetkit::kNormalLength / length);
      mesh.normals.push_back({roundToInt16(scaled.x), roundToInt16(scaled.y), roundToInt16(scaled.z)});
      const SourceVertex& v = source.vertices[k];
      if (side == 0) ++(v.hasTexCoord ? report.texCoordsKept : report.texCoordsProjected);
      if (v.hasTexCoord) {
        // texture row from the top of the image: the file's v grows upward
        mesh.texCoords.push_back({texel(1 - repeat(v.texCoord[1])), texel(repeat(v.texCoord[0]))});
      } else {
        // without texture coordinates: the texture projected onto the front
        const double row =
            (high.z - low.z) > 0 ? (high.z - centre.z - p.z / placed.scale) / (high.z - low.z) : 0.5;
        const double column =
            (high.x - low.x) > 0 ? (p.x / placed.scale + centre.x - low.x) / (high.x - low.x) : 0.5;
        mesh.texCoords.push_back({texel(row), texel(column)});
      }
    }
  }
  for (size_t side = 0; side < sides; ++side) {
    const unsigned int offset = static_cast<unsigned int>(side * n);
    for (size_t f = 0; f + 2 < source.indices.size(); f += 3) {
      const uint16_t a = static_cast<uint16_t>(source.indices[f] + offset);
      const uint16_t b = static_cast<uint16_t>(source.indices[f + 1] + offset);
      const uint16_t c = static_cast<uint16_t>(source.indices[f + 2] + offset);
      mesh.faces.push_back(side == 0 ? assetkit::Triangle{a, b, c} : assetkit::Triangle{a, c, b});
    }
  }
  return mesh;
}

}  // namespace

bool importMesh(const std::string& path, const MeshOptions& options, assetkit::Mesh& mesh, MeshReport& report,
                std::string& error) {
  report = {};
  ProgressLine progress(options.progress, options.progressAfterSeconds, path);
  SourceModel source;
  Placement placed;
  if (!readFaces(path, options, source, report, progress, error) ||
      !fitToLimits(path, options, source, report, progress, error) || !place(path, options, source, placed, error)) {
    return false;
  }
  const std::vector<Vec3> normals = vertexNormals(source, placed.positions, report);
  mesh = demoMesh(source, placed, normals, options.doubleSided ? 2 : 1, report);
  const std::vector<std::string> problems = assetkit::meshProblems(mesh);
  if (!problems.empty()) {
    error = path + ": " + problems.front();
    return false;
  }
  return true;
}

}  // namespace lumivo_import
