#include "model_reader.h"

#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <type_traits>
#include <utility>

#include "child_process.h"
#include "format_checks.h"
#include "model_files.h"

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

bool startsWith(const std::string& path, const std::string& magic) {
  std::ifstream in(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  return in.read(head.data(), std::streamsize(head.size())) && head == magic;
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
                                              const std::map<unsigned int, size_t>& facesByMaterial,
                                              const ModelFolder& folder) {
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
      texture.refused = referenceRefusal(folder, path, texture.path, kMaxImageFileBytes);
    }
    return texture;
  }
  return std::nullopt;
}

// The reader's files: the model and what it names, each checked before it is opened. The
// first reference refused is kept for the message.
class GuardedFiles : public Assimp::DefaultIOSystem {
 public:
  explicit GuardedFiles(const std::string& model) : model_(model), folder_(model) {}

  bool Exists(const char* file) const override {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
  }

  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override {
    if (std::strpbrk(mode, "wa+")) return nullptr;  // a reader has nothing to write
    if (!Exists(file)) return nullptr;                // the reader says what is missing
    const std::string refusal = referenceRefusal(folder_, model_, file, kMaxModelFileBytes);
    if (!refusal.empty()) {
      if (refused_.empty()) refused_ = refusal;
      return nullptr;
    }
    return DefaultIOSystem::Open(file, mode);
  }

  const ModelFolder& folder() const { return folder_; }
  const std::string& refused() const { return refused_; }

 private:
  std::string model_;
  ModelFolder folder_;
  std::string refused_;
};

// What the reading child sends back: a model, or the sentence that says why there is none.
constexpr char kModel = 'M', kRefusal = 'R';

void putSize(std::string& out, size_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }
void putBytes(std::string& out, const void* data, size_t n) {
  putSize(out, n);
  out.append(static_cast<const char*>(data), n);
}
void putText(std::string& out, const std::string& text) { putBytes(out, text.data(), text.size()); }

class Unpacker {
 public:
  explicit Unpacker(const std::string& bytes) : bytes_(bytes) {}
  bool size(size_t& n) { return raw(&n, sizeof n); }
  template <typename T>
  bool items(std::vector<T>& into) {
    static_assert(std::is_trivially_copyable_v<T>);
    size_t n = 0;
    if (!size(n) || n % sizeof(T) != 0 || n > bytes_.size() - at_) return false;
    into.resize(n / sizeof(T));
    return raw(into.data(), n);
  }
  bool text(std::string& into) {
    std::vector<char> chars;
    if (!items(chars)) return false;
    into.assign(chars.begin(), chars.end());
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  bool raw(void* to, size_t n) {
    if (n > bytes_.size() - at_) return false;
    if (n) std::memcpy(to, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  const std::string& bytes_;
  size_t at_ = 0;
};

std::string packModel(const SourceModel& model) {
  static_assert(std::is_trivially_copyable_v<SourceVertex>);
  std::string out(1, kModel);
  putText(out, model.format);
  putSize(out, model.meshes);
  putSize(out, model.corners);
  putSize(out, model.faceNormalsOnly);
  putBytes(out, model.vertices.data(), model.vertices.size() * sizeof(SourceVertex));
  putBytes(out, model.indices.data(), model.indices.size() * sizeof(unsigned int));
  putSize(out, model.texture.has_value());
  if (model.texture) {
    const ModelTexture& t = *model.texture;
    for (const std::string* text : {&t.name, &t.path, &t.refused}) putText(out, *text);
    putBytes(out, t.encoded.data(), t.encoded.size());
    putSize(out, size_t(t.rawWidth));
    putSize(out, size_t(t.rawHeight));
    putBytes(out, t.rawRgb.data(), t.rawRgb.size());
  }
  return out;
}

bool unpackModel(const std::string& bytes, SourceModel& model) {
  Unpacker in(bytes);
  size_t faceNormalsOnly = 0, hasTexture = 0;
  if (!in.text(model.format) || !in.size(model.meshes) || !in.size(model.corners) || !in.size(faceNormalsOnly) ||
      !in.items(model.vertices) || !in.items(model.indices) || !in.size(hasTexture)) {
    return false;
  }
  model.faceNormalsOnly = faceNormalsOnly != 0;
  if (hasTexture) {
    ModelTexture t;
    size_t width = 0, height = 0;
    if (!in.text(t.name) || !in.text(t.path) || !in.text(t.refused) || !in.items(t.encoded) || !in.size(width) ||
        !in.size(height) || !in.items(t.rawRgb) || width > INT32_MAX || height > INT32_MAX) {
      return false;
    }
    t.rawWidth = int(width);
    t.rawHeight = int(height);
    model.texture = std::move(t);
  }
  for (unsigned int k : model.indices) {
    if (k >= model.vertices.size()) return false;
  }
  return in.done();
}

// Reads the model with the system's reader in this process: a packed model or refusal.
std::string readHere(const std::string& path, const std::string& ext) {
  SourceModel model;
  std::string error;
  Assimp::Importer importer;
  auto* files = new GuardedFiles(path);
  importer.SetIOHandler(files);  // the importer owns it
  const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                     aiProcess_ValidateDataStructure);
  model.format = formatName(importer, ext);
  if (!files->refused().empty()) return kRefusal + files->refused();
  if (!scene) {
    const std::string reason = importer.GetErrorString();
    if (reason.find("bad_alloc") != std::string::npos) throw std::bad_alloc();
    return kRefusal + readerFailure(path, reason);
  }
  model.faceNormalsOnly = ext == "stl";
  Merger merger(path, *scene, model);
  if (!placeMeshes(path, *scene, merger, error)) return kRefusal + error;
  model.texture = baseColourTexture(path, *scene, merger.facesByMaterial(), files->folder());
  return packModel(model);
}

}  // namespace

bool readModel(const std::string& path, SourceModel& model, std::string& error, const std::function<void()>& waiting,
               const ChildLimits& limits) {
  model = {};
  std::string why;
  std::error_code ec;
  if (!isReadableRegularFile(path, kMaxModelFileBytes, why) && std::filesystem::exists(path, ec)) {
    error = path + ": " + why;
    return false;
  }  // a missing file: the reader says so
  const std::string ext = lowerExtension(path);
  if (ext == "obj" && !checkObjRecords(path, error)) return false;
  if ((ext == "gltf" || ext == "glb" || startsWith(path, "glTF")) && !checkGltfExtensions(path, error)) return false;
  // The system's reader can crash or hang on a broken PLY header, whatever the name says.
  if (!checkPlyHeader(path, error)) return false;

  // The reader runs in a child, so that a crash, a hang or a runaway inside it is a refusal.
  const ChildOutcome outcome = runInChild(limits, [&] { return readHere(path, ext); }, waiting);
  if (outcome.end != ChildOutcome::End::Answered) {
    error = describeChildEnd(outcome, limits, path);
    return false;
  }
  if (!outcome.answer.empty() && outcome.answer[0] == kRefusal) {
    error = outcome.answer.substr(1);
    return false;
  }
  if (outcome.answer.empty() || outcome.answer[0] != kModel || !unpackModel(outcome.answer.substr(1), model)) {
    model = {};
    error = path + ": the reader's answer was incomplete";
    return false;
  }
  return true;
}

}  // namespace lumivo_import
