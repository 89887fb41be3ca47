// Turns an OBJ mesh into the demo's four mesh files, within their limits: axes turned
// so that the model's front (+z of the OBJ, y up) faces the demo's viewer, centred and
// scaled to the radius, normals of length 256, texture coordinates 0..255, and meshes
// beyond the counts simplified with meshoptimizer.
#pragma once
#include <string>

#include "make_assets/asset_format.h"

namespace lumivo_import {

struct MeshOptions {
  double radius = 13400;     // the farthest vertex from the origin, at most kMaxRadius
  bool doubleSided = false;  // add a back surface (halves the room for the front)
};

struct MeshReport {
  size_t sourceVertices = 0;  // distinct position / texture coordinate / normal triples
  size_t sourceFaces = 0;
  bool simplified = false;
};

// Reads `path`; on failure returns false and sets `error` to a sentence naming the file.
bool importObj(const std::string& path, const MeshOptions& options, assetkit::Mesh& mesh, MeshReport& report,
               std::string& error);

}  // namespace lumivo_import
