// Reads a model file of any format Assimp knows into one list of triangles: every
// mesh of the scene placed by its node's transform, corners with the same position,
// texture coordinate and normal welded into one vertex, and the base-colour texture
// its materials name.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace lumivo_import {

struct SourceVertex {
  std::array<float, 3> position;  // in the file's axes, after the scene's transforms
  bool hasTexCoord = false;
  std::array<float, 2> texCoord{};  // v grows upward, as in OBJ
  bool hasNormal = false;
  std::array<float, 3> normal{};
};

// The model's own base-colour texture: the bytes of an embedded image, or a file it names.
struct ModelTexture {
  std::string name;  // as the file gives it
  std::string path;  // the file to read, when not embedded
  std::vector<unsigned char> encoded;  // an embedded PNG or JPEG
  int rawWidth = 0, rawHeight = 0;     // an embedded image stored as pixels
  std::vector<unsigned char> rawRgb;
  std::string refused;  // why the file it names is not read (outside the model's folder, not a regular file)
};

struct SourceModel {
  std::string format;  // the reader's name, as "Wavefront Object" or "glTF2"
  size_t meshes = 0;   // meshes of triangles placed in the scene
  size_t corners = 0;  // triangle corners before welding
  bool faceNormalsOnly = false;  // the format stores one normal a face (STL)
  std::vector<SourceVertex> vertices;
  std::vector<unsigned int> indices;  // three per triangle
  std::optional<ModelTexture> texture;
};

// On failure returns false and sets `error` to a sentence naming the file and the reason.
// The system's reader runs in a child process under `limits`; `waiting` is called about
// ten times a second while it reads.
bool readModel(const std::string& path, SourceModel& model, std::string& error,
               const std::function<void()>& waiting = {}, const ChildLimits& limits = {});

}  // namespace lumivo_import
