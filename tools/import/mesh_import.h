// Turns a model file into the demo's four mesh files, within their limits: axes turned
// so that the model's front (+z, y up, as in OBJ and glTF) faces the demo's viewer,
// centred and scaled to the radius, normals of length 256, texture coordinates 0..255,
// repeated faces left out, and meshes beyond the counts simplified with meshoptimizer.
#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "child_process.h"
#include "make_assets/asset_format.h"
#include "model_reader.h"

namespace lumivo_import {

struct MeshOptions {
  double radius = 13400;     // the farthest vertex from the origin, at most kMaxRadius
  bool doubleSided = false;  // add a back surface (halves the room for the front)
  std::ostream* progress = nullptr;  // where a slow import says what it is doing
  double progressAfterSeconds = 1;   // how long an import runs before it says so
  ChildLimits reader;                // what the model reader's child may take
};

enum class NormalSource { File, ComputedNoneInFile, ComputedSomeMissing, ComputedFaceNormalsOnly };

struct MeshReport {
  std::string format;
  size_t meshes = 0;
  size_t corners = 0;         // triangle corners in the file
  size_t sourceVertices = 0;  // distinct position / texture coordinate / normal triples
  size_t sourceFaces = 0;     // triangles with an area
  size_t faceless = 0;        // triangles without an area, left out
  size_t repeated = 0;        // triangles on the same corners as an earlier one, left out
  NormalSource normals = NormalSource::File;
  size_t texCoordsKept = 0;       // vertices whose texture coordinates come from the file
  size_t texCoordsProjected = 0;  // vertices given the texture projected onto the front
  bool simplified = false;
  bool sloppy = false;          // the careful simplifier could not reach the limits
  double simplifyError = 0;     // the largest deviation, relative to the mesh's size
  std::optional<ModelTexture> texture;  // the model's own base-colour texture
};

// Reads `path`; on failure returns false and sets `error` to a sentence naming the file.
bool importMesh(const std::string& path, const MeshOptions& options, assetkit::Mesh& mesh, MeshReport& report,
                std::string& error);

}  // namespace lumivo_import
