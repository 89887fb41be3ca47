#include "import_tool.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <system_error>

#include "image_import.h"
#include "import_report.h"
#include "make_assets/asset_format.h"
#include "make_assets/asset_images.h"
#include "make_assets/mask_mesh.h"
#include "mesh_import.h"
#include "shape_texture.h"

namespace lumivo_import {

namespace {

struct Inputs {
  std::string out, mesh, texture, bump, reflection, background;
  MeshOptions meshOptions;
  bool quiet = false;
};

bool loadResized(const std::string& path, int width, int height, RgbImage& image, std::string& error) {
  if (!loadImage(path, image, error)) return false;
  image = resized(image, width, height);
  return true;
}

// Fills `set` from the inputs over the default set; false with `error` naming the file.
bool convert(const Inputs& in, assetkit::AssetSet& set, std::ostream& out, std::ostream& err, std::string& error) {
  RgbImage image;
  if (!in.mesh.empty()) {
    MeshReport report;
    if (!importMesh(in.mesh, in.meshOptions, set.mesh, report, error)) return false;
    reportMesh(out, in.mesh, report, set.mesh, in.meshOptions.doubleSided);
    bool textured = !in.texture.empty();
    if (in.texture.empty() && report.texture) {
      std::string why;
      if (loadModelTexture(*report.texture, image, why)) {
        quantiseTexture(image, set.images.texture, set.images.palette);
        out << "  texture: the model's own base colour, " << report.texture->name << " (" << image.width << " x "
            << image.height << "), reduced to 32 colours -> texture.raw, texture.pal\n";
        textured = true;
      } else {
        err << "lumivo-import: the model's own texture cannot be used: " << why << "\n";
      }
    } else if (report.texture) {
      out << "  texture: --texture is used instead of the model's own, " << report.texture->name << "\n";
    }
    if (!textured) {
      // The built-in painted stone is made for the mask; on another shape it reads as a dark blob.
      shapeTexture(set.images.texture, set.images.palette);
      out << "  texture: " << (report.texture ? "" : "the model has none, so ") << kShapeTextureName
          << " -> texture.raw, texture.pal (--texture gives your own)\n";
    }
  } else if (in.texture.empty()) {
    out << "texture: the built-in painted stone -> texture.raw, texture.pal\n";
  }
  if (!in.texture.empty()) {
    if (!loadImage(in.texture, image, error)) return false;
    quantiseTexture(image, set.images.texture, set.images.palette);
    out << "read " << in.texture << ": " << image.width << " x " << image.height << " -> texture.raw, texture.pal\n";
  }
  if (!in.bump.empty()) {
    if (!loadResized(in.bump, assetkit::kMapSide, assetkit::kMapSide, image, error)) return false;
    set.images.bump = greyLevels(image);
    out << "read " << in.bump << " -> bumpmap.raw\n";
  } else {
    out << "bump map: the built-in hammered cells and engraved lines -> bumpmap.raw (--bump gives your own)\n";
  }
  if (!in.reflection.empty()) {
    if (!loadImage(in.reflection, image, error)) return false;
    set.images.reflection = reflectionFromPicture(image);
    out << "read " << in.reflection << " -> refmap.raw\n";
  }
  if (!in.background.empty()) {
    if (!loadResized(in.background, int(assetkit::kBackgroundWidth), int(assetkit::kBackgroundHeight), image, error)) {
      return false;
    }
    set.images.background = greyLevels(image);
    out << "read " << in.background << " -> zolte.raw\n";
  }
  return true;
}

}  // namespace

int runImport(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  CLI::App app{
      "lumivo-import: turns a model (OBJ, glTF, PLY, STL, FBX, Collada, 3DS and what else Assimp reads)\n"
      "and PNG or JPEG images into the nine files the demo reads, within their limits.\n"
      "Whatever is not given comes from the built-in asset set."};
  app.name("lumivo-import");
  app.set_version_flag("--version", std::string("lumivo-import ") + LUMIVO_VERSION);
  Inputs in;
  app.add_option("-o,--out", in.out, "Directory to write the nine files into (made if missing)")->required();
  app.add_option("--mesh", in.mesh,
                 "Model file: y up, its front toward +z; every mesh in it placed as in its scene, "
                 "simplified when over the limits; its own base-colour texture is used without --texture")
      ->check(CLI::ExistingFile);
  app.add_option("--texture", in.texture, "Texture image, reduced to 32 colours (texture.raw, texture.pal)")
      ->check(CLI::ExistingFile);
  app.add_option("--bump", in.bump, "Bump heights: the image's brightness (bumpmap.raw)")->check(CLI::ExistingFile);
  app.add_option("--reflection", in.reflection, "What the metal style reflects, sky at the top (refmap.raw)")
      ->check(CLI::ExistingFile);
  app.add_option("--background", in.background, "Background picture, as brightness (zolte.raw)")
      ->check(CLI::ExistingFile);
  app.add_option("--radius", in.meshOptions.radius, "Distance of the mesh's farthest vertex from its centre")
      ->check(CLI::Range(1000.0, double(assetkit::kMaxRadius)))
      ->capture_default_str();
  app.add_flag("--double-sided", in.meshOptions.doubleSided, "Give the mesh a back surface as well");
  app.add_flag("-q,--quiet", in.quiet, "Say nothing unless something goes wrong");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "lumivo-import: " << e.what() << "\nRun 'lumivo-import --help' for the options.\n";
    return 2;
  }

  std::ostringstream silenced;
  std::ostream& say = in.quiet ? silenced : out;
  if (!in.quiet) in.meshOptions.progress = &err;
  const assetkit::MaskMesh mask = assetkit::buildMaskMesh();
  assetkit::AssetSet set{mask.mesh, assetkit::buildImages()};
  std::string error;
  if (!convert(in, set, say, err, error)) {
    err << "lumivo-import: " << error << "\n";
    return 1;
  }
  std::vector<std::string> problems = assetkit::meshProblems(set.mesh);
  for (const std::string& p : assetkit::imageProblems(set.images)) problems.push_back(p);
  if (!problems.empty()) {
    for (const std::string& p : problems) err << "lumivo-import: " << p << "\n";
    return 1;
  }
  // The folders made here, deepest first, so that a failed write takes them away again.
  std::vector<std::filesystem::path> made;
  for (std::filesystem::path p = std::filesystem::path(in.out).lexically_normal(); !p.empty() && !std::filesystem::exists(p);
       p = p.parent_path()) {
    made.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::error_code ec;
  std::filesystem::create_directories(in.out, ec);
  if (ec) {
    err << "lumivo-import: cannot make the directory '" << in.out << "' (" << ec.message() << ")\n";
    return 1;
  }
  const std::vector<assetkit::NamedFile> files = assetkit::encodeAssetSet(set);
  std::vector<std::string> written;
  if (!assetkit::writeFiles(in.out, files, error, &written)) {
    err << "lumivo-import: " << error << "\n";
    for (const std::filesystem::path& folder : made) std::filesystem::remove(folder, ec);  // only while empty
    return 1;
  }
  for (size_t k = 0; k < written.size(); ++k) {
    say << "wrote " << written[k] << " (" << files[k].bytes.size() << " bytes)\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  say << "done in " << std::fixed << std::setprecision(2) << seconds << " s; run: lumivo --data " << in.out << "\n";
  return 0;
}

}  // namespace lumivo_import
