#include "dropped_file.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "child_process.h"
#include "image_import.h"
#include "make_assets/asset_format.h"
#include "mesh_import.h"
#include "model_files.h"

namespace lumivo_import {

namespace {

namespace fs = std::filesystem;

// Letters, digits, '-' and '_' of a file's stem; the rest as '_'.
std::string folderName(const fs::path& path) {
  std::string name = path.stem().string();
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return name.empty() ? "dropped" : name;
}

bool readSet(const fs::path& dir, std::vector<assetkit::NamedFile>& files, std::string& error) {
  files.clear();
  for (const char* name : {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct", "zolte.raw", "refmap.raw", "bumpmap.raw",
                           "texture.raw", "texture.pal"}) {
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) {
      error = "cannot read '" + (dir / name).string() + "'";
      return false;
    }
    files.push_back({name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  return true;
}

void replace(std::vector<assetkit::NamedFile>& files, const std::vector<assetkit::NamedFile>& with) {
  for (const assetkit::NamedFile& file : with) {
    for (assetkit::NamedFile& old : files) {
      if (old.name == file.name) old.bytes = file.bytes;
    }
  }
}

std::vector<assetkit::NamedFile> textureFiles(const RgbImage& image) {
  std::vector<uint8_t> texture, palette;
  quantiseTexture(image, texture, palette);
  return {{"texture.raw", texture}, {"texture.pal", palette}};
}

DropResult failed(const std::string& why) { return {false, "", "cannot import it: " + why}; }

std::string counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// root/name, or root/name-2, -3 ... when that is taken: a new, empty folder of this run's
// own, so an earlier import is never written over.
bool makeNewFolder(const fs::path& root, const std::string& name, fs::path& made, std::string& error) {
  std::error_code ec;
  fs::create_directories(root, ec);
  for (int k = 1; k <= 1000; ++k) {
    made = root / (k == 1 ? name : name + "-" + std::to_string(k));
    if (::mkdir(made.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) break;
  }
  error = "cannot make '" + made.string() + "' (" + std::strerror(errno) + ")";
  return false;
}

DropResult importHere(const std::string& dropped, const std::string& currentSet, const std::string& importsRoot);

}  // namespace

std::string importsDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/lumivo/imports";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/lumivo/imports";
  return {};
}

DropResult importDropped(const std::string& dropped, const std::string& currentSet, const std::string& importsRoot) {
  // The whole import runs in a child: whatever the readers do, the window goes on.
  const ChildLimits limits;
  const ChildOutcome outcome = runInChild(limits, [&] {
    const DropResult result = importHere(dropped, currentSet, importsRoot);
    return std::string(1, result.ok ? '1' : '0') + result.setDirectory + '\0' + result.message;
  });
  const size_t split = outcome.answer.find('\0');
  if (outcome.end != ChildOutcome::End::Answered || split == std::string::npos) {
    return failed(describeChildEnd(outcome, limits, dropped));
  }
  return {outcome.answer[0] == '1', outcome.answer.substr(1, split - 1), outcome.answer.substr(split + 1)};
}

namespace {

DropResult importHere(const std::string& dropped, const std::string& currentSet, const std::string& importsRoot) {
  if (importsRoot.empty()) return failed("neither XDG_DATA_HOME nor HOME names a data home");
  std::vector<assetkit::NamedFile> files;
  std::string error;
  if (!isReadableRegularFile(dropped, kMaxModelFileBytes, error)) return failed(dropped + ": " + error);
  if (!readSet(currentSet, files, error)) return failed(error);
  int width = 0, height = 0, channels = 0;
  const bool image = stbi_info(dropped.c_str(), &width, &height, &channels) != 0;
  std::string name;
  std::string made;
  if (image) {
    RgbImage picture;
    if (!loadImage(dropped, picture, error)) return failed(error);
    replace(files, textureFiles(picture));
    const fs::path current = fs::path(currentSet).lexically_normal();
    const bool imported = current.parent_path() == fs::path(importsRoot).lexically_normal();
    name = (imported ? current.filename().string() : std::string("default")) + "+" + folderName(dropped);
    made = "its texture";
  } else {
    assetkit::Mesh mesh;
    MeshReport report;
    if (!importMesh(dropped, MeshOptions{}, mesh, report, error)) return failed(error);
    replace(files, assetkit::encodeMesh(mesh));
    made = counted(mesh.positions.size(), "vertex", "vertices") + ", " + counted(mesh.faces.size(), "face", "faces");
    RgbImage picture;
    std::string why;
    if (report.texture && loadModelTexture(*report.texture, picture, why)) {
      replace(files, textureFiles(picture));
      made += " and its own texture";
    }
    name = folderName(dropped);
  }
  fs::path out;
  if (!makeNewFolder(importsRoot, name, out, error)) return failed(error);
  if (!assetkit::writeFiles(out.string(), files, error)) {
    std::error_code ignored;
    fs::remove(out, ignored);  // empty: nothing of the set was put in place
    return failed(error);
  }
  return {true, out.string(), "imported " + fs::path(dropped).filename().string() + " (" + made + ") into " + out.string()};
}

}  // namespace

}  // namespace lumivo_import
