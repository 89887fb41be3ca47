#include "model_reader.h"

#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "format_checks.h"

namespace lumivo_import {

namespace {

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

std::string withoutSuffix(std::string name) {
  for (const char* suffix : {" Importer", " importer", " Reader", " reader", " Loader", " loader"}) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) name.erase(name.size() - s.size());
  }
  return name;
}

// The name of the reader that read the file (Assimp notes which), else of the one its extension names.
std::string formatName(const Assimp::Importer& importer, const std::string& ext) {
  const int used = importer.GetPropertyInteger("importerIndex", -1);
  if (used >= 0 && size_t(used) < importer.GetImporterCount()) return withoutSuffix(importer.GetImporterInfo(size_t(used))->mName);
  const size_t index = importer.GetImporterIndex(ext.c_str());
  if (index < importer.GetImporterCount()) return withoutSuffix(importer.GetImporterInfo(index)->mName);
  std::string upper = ext;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return upper.empty() ? "unknown" : upper;
}

std::string readerFailure(const std::string& path, std::string reason) {
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  if (reason.rfind("No suitable reader found", 0) == 0) {
    return path + ": cannot read it as a model: no reader knows its format (OBJ, glTF, PLY, STL, FBX, Collada, "
                  "3DS and others are known)";
  }
  return path + ": cannot read it as a model (" + (reason.empty() ? "the reader gave no reason" : reason) + ")";
}

bool finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string pointText(const aiVector3D& v) {
  std::ostringstream text;
  text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return text.str();
}

std::string meshName(const aiMesh& mesh, unsigned int index) {
  return "mesh " + std::to_string(index) + (mesh.mName.length ? " '" + std::string(mesh.mName.C_Str()) + "'" : "");
}

using WeldKey = std::array<float, 10>;

WeldKey weldKey(const SourceVertex& v) {
  return {v.position[0], v.position[1], v.position[2], float(v.hasTexCoord), v.texCoord[0],
          v.texCoord[1], float(v.hasNormal),  v.normal[0],   v.normal[1],      v.normal[2]};
}

class Merger {
 public:
  Merger(const std::string& path, const aiScene& scene, SourceModel& model)
      : path_(path), scene_(scene), model_(model) {}

  // Adds the triangles of one mesh placed by `transform`; false with `error` set when
  // the mesh holds a point that is not a finite number.
  bool add(unsigned int meshIndex, const aiMatrix4x4& transform, std::string& error) {
    const aiMesh& mesh = *scene_.mMeshes[meshIndex];
    aiMatrix3x3 normalMatrix(transform);
    const float determinant = normalMatrix.Determinant();
    const bool mirrored = determinant < 0;
    const bool normalsUsable = !model_.faceNormalsOnly && mesh.HasNormals() && determinant != 0 && std::isfinite(determinant);
    if (normalsUsable) normalMatrix = normalMatrix.Inverse().Transpose();
    const bool texCoords = mesh.HasTextureCoords(0);

    std::vector<unsigned int> welded(mesh.mNumVertices, ~0u);
    size_t triangles = 0;
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3) continue;  // points and lines show nothing
      ++triangles;
      const unsigned int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
      for (unsigned int c : order[mirrored]) {
        const unsigned int k = face.mIndices[c];
        if (k >= mesh.mNumVertices) {
          error = path_ + ": face " + std::to_string(f) + " of " + meshName(mesh, meshIndex) + " names vertex " +
                  std::to_string(k) + ", the mesh has " + std::to_string(mesh.mNumVertices);
          return false;
        }
        if (welded[k] == ~0u) {
          if (!vertex(mesh, meshIndex, k, transform, normalsUsable ? &normalMatrix : nullptr, texCoords, welded[k],
                      error)) {
            return false;
          }
        }
        model_.indices.push_back(welded[k]);
        ++model_.corners;
      }
    }
    if (triangles > 0) {
      ++model_.meshes;
      facesByMaterial_[mesh.mMaterialIndex] += triangles;
    }
    return true;
  }

  const std::map<unsigned int, size_t>& facesByMaterial() const { return facesByMaterial_; }

 private:
  bool vertex(const aiMesh& mesh, unsigned int meshIndex, unsigned int k, const aiMatrix4x4& transform,
              const aiMatrix3x3* normalMatrix, bool texCoords, unsigned int& index, std::string& error) {
    const aiVector3D& p = mesh.mVertices[k];
    const aiVector3D placed = transform * p;
    if (!finite(p) || !finite(placed)) {
      error = path_ + ": vertex " + std::to_string(k) + " of " + meshName(mesh, meshIndex) + " is " + pointText(p) +
              (finite(p) ? " and placed at " + pointText(placed) : "") + ", not a point of finite numbers";
      return false;
    }
    SourceVertex v;
    v.position = {placed.x, placed.y, placed.z};
    if (texCoords) {
      const aiVector3D& t = mesh.mTextureCoords[0][k];
      if (std::isfinite(t.x) && std::isfinite(t.y)) v.hasTexCoord = true, v.texCoord = {t.x, t.y};
    }
    if (normalMatrix) {
      const aiVector3D n = *normalMatrix * mesh.mNormals[k];
      if (finite(n)) v.hasNormal = true, v.normal = {n.x, n.y, n.z};
    }
    const auto [found, added] = known_.emplace(weldKey(v), static_cast<unsigned int>(model_.vertices.size()));
    if (added) model_.vertices.push_back(v);
    index = found->second;
    return true;
  }

  const std::string& path_;
  const aiScene& scene_;
  SourceModel& model_;
  std::map<WeldKey, unsigned int> known_;
  std::map<unsigned int, size_t> facesByMaterial_;
};

// Every node of the scene with its transform from the root, without recursion.
bool placeMeshes(const std::string& path, const aiScene& scene, Merger& merger, std::string& error) {
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending;
  if (scene.mRootNode) pending.emplace_back(scene.mRootNode, scene.mRootNode->mTransformation);
  size_t visited = 0;
  while (!pending.empty()) {
    const auto [node, transform] = pending.back();
    pending.pop_back();
    if (++visited > 1000000) {
      error = path + ": its scene has more than a million nodes";
      return false;
    }
    for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
      if (node->mMeshes[m] < scene.mNumMeshes && !merger.add(node->mMeshes[m], transform, error)) return false;
    }
    for (unsigned int c = node->mNumChildren; c-- > 0;) {
      const aiNode* child = node->mChildren[c];
      if (child) pending.emplace_back(child, transform * child->mTransformation);
    }
  }
  return true;
}

std::optional<ModelTexture> baseColourTexture(const std::string& path, const aiScene& scene,
                                              const std::map<unsigned int, size_t>& facesByMaterial) {
  std::vector<std::pair<size_t, unsigned int>> materials;  // most faces first
  for (const auto& [material, faces] : facesByMaterial) materials.emplace_back(faces, material);
  std::stable_sort(materials.begin(), materials.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& entry : materials) {
    if (entry.second >= scene.mNumMaterials) continue;
    const aiMaterial& material = *scene.mMaterials[entry.second];
    aiString name;
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS) {
      continue;
    }
    ModelTexture texture;
    texture.name = name.C_Str();
    if (texture.name.empty()) continue;
    if (const aiTexture* embedded = scene.GetEmbeddedTexture(name.C_Str())) {
      if (embedded->mHeight == 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(embedded->pcData);
        texture.encoded.assign(bytes, bytes + embedded->mWidth);
      } else {
        texture.rawWidth = int(embedded->mWidth);
        texture.rawHeight = int(embedded->mHeight);
        for (size_t k = 0; k < size_t(embedded->mWidth) * embedded->mHeight; ++k) {
          texture.rawRgb.insert(texture.rawRgb.end(), {embedded->pcData[k].r, embedded->pcData[k].g, embedded->pcData[k].b});
        }
      }
      if (texture.name[0] == '*') texture.name = "the image embedded in " + path;
    } else {
      std::string file = texture.name;
      std::replace(file.begin(), file.end(), '\\', '/');
      const std::filesystem::path named(file);
      texture.path = (named.is_absolute() ? named : std::filesystem::path(path).parent_path() / named).string();
    }
    return texture;
  }
  return std::nullopt;
}

}  // namespace

bool readModel(const std::string& path, SourceModel& model, std::string& error) {
  model = {};
  const std::string ext = lowerExtension(path);
  if (ext == "obj" && !checkObjRecords(path, error)) return false;
  if ((ext == "gltf" || ext == "glb") && !checkGltfExtensions(path, error)) return false;
  // The system's reader can crash or hang on a broken PLY header, whatever the name says.
  if (!checkPlyHeader(path, error)) return false;

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                     aiProcess_ValidateDataStructure);
  model.format = formatName(importer, ext);
  if (!scene) {
    error = readerFailure(path, importer.GetErrorString());
    return false;
  }
  model.faceNormalsOnly = ext == "stl";
  Merger merger(path, *scene, model);
  if (!placeMeshes(path, *scene, merger, error)) return false;
  model.texture = baseColourTexture(path, *scene, merger.facesByMaterial());
  return true;
}

}  // namespace lumivo_import
