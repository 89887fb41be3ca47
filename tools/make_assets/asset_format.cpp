#include "asset_format.h"

#include <cmath>
#include <cstdio>

namespace assetkit {

namespace {

void putU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void putI16(std::vector<uint8_t>& out, int16_t value) { putU16(out, static_cast<uint16_t>(value)); }

std::vector<uint8_t> withCount(size_t count) {
  std::vector<uint8_t> out;
  putU16(out, static_cast<uint16_t>(count));
  return out;
}

std::string num(size_t value) { return std::to_string(value); }

void checkMapSize(std::vector<std::string>& problems, const char* file, const std::vector<uint8_t>& bytes,
                  size_t expected) {
  if (bytes.size() != expected) {
    problems.push_back(std::string(file) + ": " + num(bytes.size()) + " bytes, must be exactly " + num(expected));
  }
}

}  // namespace

double radiusOf(const ModelVertex& p) { return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z); }

double lengthOf(const ModelNormal& n) {
  return std::sqrt(double(n.nx) * n.nx + double(n.ny) * n.ny + double(n.nz) * n.nz);
}

int64_t facingOrientation(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c) {
  const int64_t ax = a.x, ay = -int64_t(a.z);
  const int64_t bx = b.x, by = -int64_t(b.z);
  const int64_t cx = c.x, cy = -int64_t(c.z);
  return (bx - ax) * (ay - cy) - (by - ay) * (ax - cx);
}

std::vector<std::string> meshProblems(const Mesh& mesh) {
  std::vector<std::string> problems;
  const size_t vertices = mesh.positions.size();
  if (vertices > kMaxVertices) {
    problems.push_back("mask.vtx: " + num(vertices) + " vertices, the limit is " + num(kMaxVertices));
  }
  if (mesh.texCoords.size() != vertices) {
    problems.push_back("mask.txr: " + num(mesh.texCoords.size()) + " texture coordinates for " + num(vertices) +
                       " vertices, must be one per vertex");
  }
  if (mesh.normals.size() != vertices) {
    problems.push_back("mask.nrm: " + num(mesh.normals.size()) + " normals for " + num(vertices) +
                       " vertices, must be one per vertex");
  }
  if (mesh.faces.size() > kMaxFaces) {
    problems.push_back("mask.fct: " + num(mesh.faces.size()) + " faces, the limit is " + num(kMaxFaces));
  }
  for (size_t k = 0; k < vertices; ++k) {
    if (radiusOf(mesh.positions[k]) > kMaxRadius) {
      problems.push_back("mask.vtx: vertex " + num(k) + " lies " + num(size_t(radiusOf(mesh.positions[k]))) +
                         " units from the origin, the limit is " + num(kMaxRadius));
      break;
    }
  }
  for (size_t k = 0; k < mesh.texCoords.size(); ++k) {
    const TexCoord& t = mesh.texCoords[k];
    if (t.u < 0 || t.u > 255 || t.v < 0 || t.v > 255) {
      problems.push_back("mask.txr: texture coordinate " + num(k) + " is (" + std::to_string(t.u) + ", " +
                         std::to_string(t.v) + "), each must be 0..255");
      break;
    }
  }
  for (size_t k = 0; k < mesh.normals.size(); ++k) {
    const double length = lengthOf(mesh.normals[k]);
    if (std::fabs(length - kNormalLength) > kNormalTolerance) {
      problems.push_back("mask.nrm: normal " + num(k) + " has length " + std::to_string(length) + ", must be " +
                         num(kNormalLength) + " +- " + num(kNormalTolerance));
      break;
    }
  }
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    for (uint16_t index : mesh.faces[i]) {
      if (index >= vertices) {
        problems.push_back("mask.fct: face " + num(i) + " names vertex " + num(index) + ", must be below the " +
                           num(vertices) + " vertices");
        i = mesh.faces.size() - 1;
        break;
      }
    }
  }
  return problems;
}

std::vector<std::string> imageProblems(const Images& images) {
  std::vector<std::string> problems;
  checkMapSize(problems, "zolte.raw", images.background, kBackgroundBytes);
  checkMapSize(problems, "refmap.raw", images.reflection, kMapBytes);
  checkMapSize(problems, "bumpmap.raw", images.bump, kMapBytes);
  checkMapSize(problems, "texture.raw", images.texture, kMapBytes);
  checkMapSize(problems, "texture.pal", images.palette, kPaletteBytes);
  for (size_t k = 0; k < images.texture.size(); ++k) {
    if (images.texture[k] >= kTextureColours) {
      problems.push_back("texture.raw: texel " + num(k) + " is " + num(images.texture[k]) + ", must be below " +
                         num(kTextureColours));
      break;
    }
  }
  for (size_t k = 0; k < images.palette.size(); ++k) {
    if (images.palette[k] > kMaxDacValue) {
      problems.push_back("texture.pal: component " + num(k) + " is " + num(images.palette[k]) + ", must be 0.." +
                         num(kMaxDacValue));
      break;
    }
  }
  return problems;
}

std::vector<NamedFile> encodeMesh(const Mesh& mesh) {
  std::vector<uint8_t> vtx = withCount(mesh.positions.size());
  for (const ModelVertex& p : mesh.positions) {
    putI16(vtx, p.x);
    putI16(vtx, p.y);
    putI16(vtx, p.z);
  }
  std::vector<uint8_t> txr = withCount(mesh.texCoords.size());
  for (const TexCoord& t : mesh.texCoords) {
    putI16(txr, t.u);
    putI16(txr, t.v);
  }
  std::vector<uint8_t> nrm = withCount(mesh.normals.size());
  for (const ModelNormal& n : mesh.normals) {
    putI16(nrm, n.nx);
    putI16(nrm, n.ny);
    putI16(nrm, n.nz);
  }
  std::vector<uint8_t> fct = withCount(mesh.faces.size());
  for (const Triangle& f : mesh.faces) {
    for (uint16_t index : f) putU16(fct, index);
  }
  return {{"mask.vtx", vtx}, {"mask.txr", txr}, {"mask.nrm", nrm}, {"mask.fct", fct}};
}

std::vector<NamedFile> encodeAssetSet(const AssetSet& set) {
  std::vector<NamedFile> files = encodeMesh(set.mesh);
  files.push_back({"zolte.raw", set.images.background});
  files.push_back({"refmap.raw", set.images.reflection});
  files.push_back({"bumpmap.raw", set.images.bump});
  files.push_back({"texture.raw", set.images.texture});
  files.push_back({"texture.pal", set.images.palette});
  return files;
}

}  // namespace assetkit
