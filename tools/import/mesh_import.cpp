#include "mesh_import.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace lumivo_import {

namespace {

// Faces without area (as at the poles of a sphere, where many vertices meet) show
// nothing; leaving them out frees room within the limits. Returns how many went.
size_t dropFacesWithoutArea(SourceModel& mesh) {
  std::vector<unsigned int> kept;
  for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
    const auto& a = mesh.vertices[mesh.indices[f]].position;
    const auto& b = mesh.vertices[mesh.indices[f + 1]].position;
    const auto& c = mesh.vertices[mesh.indices[f + 2]].position;
    const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
    if (cross[0] != 0 || cross[1] != 0 || cross[2] != 0) {
      kept.insert(kept.end(), mesh.indices.begin() + std::ptrdiff_t(f), mesh.indices.begin() + std::ptrdiff_t(f + 3));
    }
  }
  const size_t dropped = (mesh.indices.size() - kept.size()) / 3;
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

struct Vec {
  double x, y, z;
};

Vec toDemoAxes(const std::array<float, 3>& p) {
  // The file: y up, the front toward +z (as OBJ and glTF have it). Demo: z up, the front toward -y. A rotation, so the
  // winding of the faces stays counter-clockwise as seen from their front.
  return {p[0], -double(p[2]), p[1]};
}

double lengthOf(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

int16_t roundToInt16(double value) { return static_cast<int16_t>(std::lround(value)); }

int16_t texel(double value) { return static_cast<int16_t>(std::clamp(std::lround(value * 255), 0L, 255L)); }

// Texture coordinates repeat outside 0..1.
double repeat(double t) { return t >= 0 && t <= 1 ? t : t - std::floor(t); }

}  // namespace

bool importMesh(const std::string& path, const MeshOptions& options, assetkit::Mesh& mesh, MeshReport& report,
                std::string& error) {
  report = {};
  SourceModel source;
  if (!readModel(path, source, error)) return false;
  report.format = source.format;
  report.meshes = source.meshes;
  report.corners = source.corners;
  report.texture = source.texture;
  report.faceless = dropFacesWithoutArea(source);
  if (source.indices.empty()) {
    error = path + ": has no faces with an area";
    return false;
  }
  compact(source);
  report.sourceVertices = source.vertices.size();
  report.sourceFaces = source.indices.size() / 3;
  const size_t sides = options.doubleSided ? 2 : 1;
  const size_t maxVertices = assetkit::kMaxVertices / sides;
  const size_t maxFaces = assetkit::kMaxFaces / sides;
  if (source.vertices.size() > maxVertices || source.indices.size() / 3 > maxFaces) {
    report.simplified = true;
    if (!simplifyToFit(source, maxVertices, maxFaces, report)) {
      error = path + ": " + std::to_string(report.sourceVertices) + " vertices and " +
              std::to_string(report.sourceFaces) + " faces cannot be simplified to the limits of " +
              std::to_string(maxVertices) + " vertices and " + std::to_string(maxFaces) + " faces" +
              (options.doubleSided ? " a side" : "");
      return false;
    }
  }
  compact(source);
  const size_t n = source.vertices.size();

  // Centre the bounding box on the origin and scale the farthest vertex to the radius.
  std::vector<Vec> pos(n);
  Vec low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  for (size_t k = 0; k < n; ++k) {
    pos[k] = toDemoAxes(source.vertices[k].position);
    low = {std::min(low.x, pos[k].x), std::min(low.y, pos[k].y), std::min(low.z, pos[k].z)};
    high = {std::max(high.x, pos[k].x), std::max(high.y, pos[k].y), std::max(high.z, pos[k].z)};
  }
  const Vec centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  double farthest = 0;
  for (Vec& p : pos) {
    p = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
    farthest = std::max(farthest, lengthOf(p));
  }
  if (!(farthest > 0) || !std::isfinite(farthest)) {
    error = path + ": all its vertices lie on one point";
    return false;
  }
  const double radius = std::min(options.radius, double(assetkit::kMaxRadius) - 1);
  const double scale = radius / farthest;
  for (Vec& p : pos) p = {p.x * scale, p.y * scale, p.z * scale};

  // Normals: the file's where every vertex has one, else from the faces, area-weighted
  // over all vertices at the same position (so seams of the texture leave no crease).
  // One normal a face (STL) would show every facet, so those are computed too.
  std::vector<Vec> normal(n, {0, 0, 0});
  const bool fileNormals =
      !source.faceNormalsOnly &&
      std::all_of(source.vertices.begin(), source.vertices.end(), [](const SourceVertex& v) { return v.hasNormal; });
  const bool someNormals =
      std::any_of(source.vertices.begin(), source.vertices.end(), [](const SourceVertex& v) { return v.hasNormal; });
  report.normals = fileNormals              ? NormalSource::File
                   : source.faceNormalsOnly ? NormalSource::ComputedFaceNormalsOnly
                   : someNormals            ? NormalSource::ComputedSomeMissing
                                            : NormalSource::ComputedNoneInFile;
  if (fileNormals) {
    for (size_t k = 0; k < n; ++k) normal[k] = toDemoAxes(source.vertices[k].normal);
  } else {
    std::map<std::array<float, 3>, size_t> places;
    std::vector<size_t> place(n);
    for (size_t k = 0; k < n; ++k) place[k] = places.emplace(source.vertices[k].position, places.size()).first->second;
    std::vector<Vec> sum(places.size(), {0, 0, 0});
    for (size_t f = 0; f + 2 < source.indices.size(); f += 3) {
      const Vec& a = pos[source.indices[f]];
      const Vec& b = pos[source.indices[f + 1]];
      const Vec& c = pos[source.indices[f + 2]];
      const Vec e1{b.x - a.x, b.y - a.y, b.z - a.z};
      const Vec e2{c.x - a.x, c.y - a.y, c.z - a.z};
      const Vec cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
      for (size_t corner = 0; corner < 3; ++corner) {
        Vec& m = sum[place[source.indices[f + corner]]];
        m = {m.x + cross.x, m.y + cross.y, m.z + cross.z};
      }
    }
    for (size_t k = 0; k < n; ++k) normal[k] = sum[place[k]];
  }

  mesh = {};
  for (size_t side = 0; side < sides; ++side) {
    const double sign = side == 0 ? 1 : -1;
    for (size_t k = 0; k < n; ++k) {
      mesh.positions.push_back({roundToInt16(pos[k].x), roundToInt16(pos[k].y), roundToInt16(pos[k].z)});
      Vec m = normal[k];
      double length = lengthOf(m);
      if (!(length > 0) || !std::isfinite(length)) m = {0, -1, 0}, length = 1;  // no area: face the viewer
      const double f = sign * assetkit::kNormalLength / length;
      mesh.normals.push_back({roundToInt16(m.x * f), roundToInt16(m.y * f), roundToInt16(m.z * f)});
      const SourceVertex& v = source.vertices[k];
      if (side == 0) ++(v.hasTexCoord ? report.texCoordsKept : report.texCoordsProjected);
      if (v.hasTexCoord) {
        // texture row from the top of the image: the file's v grows upward
        mesh.texCoords.push_back({texel(1 - repeat(v.texCoord[1])), texel(repeat(v.texCoord[0]))});
      } else {
        // without texture coordinates: the texture projected onto the front
        const double row = (high.z - low.z) > 0 ? (high.z - centre.z - pos[k].z / scale) / (high.z - low.z) : 0.5;
        const double column = (high.x - low.x) > 0 ? (pos[k].x / scale + centre.x - low.x) / (high.x - low.x) : 0.5;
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
  const std::vector<std::string> problems = assetkit::meshProblems(mesh);
  if (!problems.empty()) {
    error = path + ": " + problems.front();
    return false;
  }
  return true;
}

}  // namespace lumivo_import
