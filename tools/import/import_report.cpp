#include "import_report.h"

#include <iomanip>

namespace lumivo_import {

namespace {

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void reportMesh(std::ostream& out, const std::string& path, const MeshReport& report, const assetkit::Mesh& mesh,
                bool doubleSided) {
  out << "read " << path << ": " << report.format << ", " << counted(report.meshes, "mesh", "meshes") << ", "
      << counted(report.corners, "corner", "corners") << " welded into "
      << counted(report.sourceVertices, "vertex", "vertices") << ", " << counted(report.sourceFaces, "face", "faces");
  if (report.faceless > 0) out << " (" << counted(report.faceless, "face", "faces") << " without an area left out)";
  if (report.repeated > 0) out << " (" << counted(report.repeated, "repeated face", "repeated faces") << " left out)";
  out << "\n";
  switch (report.normals) {
    case NormalSource::File: out << "  normals: kept from the file\n"; break;
    case NormalSource::ComputedNoneInFile: out << "  normals: computed from the faces (the file has none)\n"; break;
    case NormalSource::ComputedSomeMissing:
      out << "  normals: computed from the faces (the file has none for some vertices)\n";
      break;
    case NormalSource::ComputedFaceNormalsOnly:
      out << "  normals: computed from the faces (the file has only one a face)\n";
      break;
  }
  if (report.texCoordsProjected == 0) {
    out << "  texture coordinates: kept from the file\n";
  } else if (report.texCoordsKept == 0) {
    out << "  texture coordinates: generated, the texture projected onto the front (the file has none)\n";
  } else {
    out << "  texture coordinates: kept for " << counted(report.texCoordsKept, "vertex", "vertices")
        << ", generated for " << report.texCoordsProjected << " by projecting the texture onto the front\n";
  }
  const size_t sides = doubleSided ? 2 : 1;
  if (report.simplified) {
    out << "  simplified to " << counted(mesh.positions.size() / sides, "vertex", "vertices") << " and "
        << counted(mesh.faces.size() / sides, "face", "faces")
        << (report.sloppy ? " by meshoptimizer's sloppy simplifier (the careful one could not reach the limits)"
                          : " by meshoptimizer")
        << ", deviating by up to " << std::fixed << std::setprecision(2) << 100 * report.simplifyError
        << std::defaultfloat << " % of the mesh's size\n";
  } else {
    out << "  not simplified: within the limits of " << assetkit::kMaxVertices / sides << " vertices and "
        << assetkit::kMaxFaces / sides << " faces" << (doubleSided ? " a side" : "") << "\n";
  }
  out << "  made " << counted(mesh.positions.size(), "vertex", "vertices") << " and "
      << counted(mesh.faces.size(), "face", "faces") << (doubleSided ? ", front and back" : "") << "\n";
}

}  // namespace lumivo_import
