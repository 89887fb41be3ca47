// lumivo-import on tiny fixtures made here: OBJ meshes, PNG images, the command line.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "import/image_import.h"
#include "import/import_tool.h"
#include "import/mesh_import.h"
#include "make_assets/asset_format.h"
#include "make_assets/asset_images.h"

namespace {

namespace fs = std::filesystem;
using lumivo_import::MeshOptions;
using lumivo_import::MeshReport;

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumivo_import_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  std::string writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgb) {
    const std::string path = (dir_ / name).string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
    return path;
  }

  int run(std::vector<std::string> args, std::string* errText = nullptr, std::string* outText = nullptr) {
    args.insert(args.begin(), "lumivo-import");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = lumivo_import::runImport(static_cast<int>(argv.size()), argv.data(), out, err);
    if (errText) *errText = err.str();
    if (outText) *outText = out.str();
    return status;
  }

  fs::path dir_;
};

TEST_F(ImportTest, ThreeVertexObjFacesTheViewerWithinTheLimits) {
  // counter-clockwise in the OBJ's x-y plane, seen from +z: the front
  const std::string obj = write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  assetkit::Mesh mesh;
  MeshReport report;
  std::string error;
  ASSERT_TRUE(lumivo_import::importMesh(obj, MeshOptions{}, mesh, report, error)) << error;
  ASSERT_EQ(mesh.positions.size(), 3u);
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_FALSE(report.simplified);
  EXPECT_TRUE(assetkit::meshProblems(mesh).empty());
  const assetkit::Triangle& f = mesh.faces[0];
  EXPECT_GT(assetkit::facingOrientation(mesh.positions[f[0]], mesh.positions[f[1]], mesh.positions[f[2]]), 0);
  double farthest = 0;
  for (const ModelVertex& p : mesh.positions) {
    farthest = std::max(farthest, assetkit::radiusOf(p));
    EXPECT_EQ(p.y, 0);  // the OBJ's z = 0 plane is the demo's y = 0 plane
  }
  EXPECT_NEAR(farthest, 13400, 1);
  for (const ModelNormal& n : mesh.normals) {
    EXPECT_EQ(n.nx, 0);
    EXPECT_EQ(n.ny, -256);  // toward the viewer
    EXPECT_EQ(n.nz, 0);
  }
  // no texture coordinates in the file: the texture projected onto the front,
  // row 0 at the top, column 0 at the left
  EXPECT_EQ(mesh.texCoords[0].u, 255);
  EXPECT_EQ(mesh.texCoords[0].v, 0);
  EXPECT_EQ(mesh.texCoords[1].u, 255);
  EXPECT_EQ(mesh.texCoords[1].v, 255);
  EXPECT_EQ(mesh.texCoords[2].u, 0);
  EXPECT_EQ(mesh.texCoords[2].v, 0);
}

TEST_F(ImportTest, KeepsTheFilesTextureCoordinatesAndNormals) {
  const std::string obj = write("quad.obj",
                                "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 1.5\n"
                                "vn 0 0 1\n"
                                "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
  assetkit::Mesh mesh;
  MeshReport report;
  std::string error;
  ASSERT_TRUE(lumivo_import::importMesh(obj, MeshOptions{}, mesh, report, error)) << error;
  ASSERT_EQ(mesh.positions.size(), 4u);
  EXPECT_EQ(mesh.faces.size(), 2u);  // the quad triangulated
  // u = texture row = (1 - v) x 255, v = column = u x 255; 1.5 repeats as 0.5
  auto texCoordAt = [&](int x, int z) {
    for (size_t k = 0; k < mesh.positions.size(); ++k) {
      if ((mesh.positions[k].x > 0) == (x > 0) && (mesh.positions[k].z > 0) == (z > 0)) return mesh.texCoords[k];
    }
    return TexCoord{-1, -1};
  };
  EXPECT_EQ(texCoordAt(-1, -1).u, 255);
  EXPECT_EQ(texCoordAt(-1, -1).v, 0);
  EXPECT_EQ(texCoordAt(1, 1).u, 0);
  EXPECT_EQ(texCoordAt(1, 1).v, 255);
  EXPECT_EQ(texCoordAt(-1, 1).u, 128);
  EXPECT_EQ(texCoordAt(-1, 1).v, 64);
  for (const ModelNormal& n : mesh.normals) EXPECT_EQ(n.ny, -256);  // the file's +z is the demo's -y
}

TEST_F(ImportTest, SimplifiesALargeMeshIntoTheLimits) {
  std::ostringstream obj;
  const int side = 81;  // 6561 vertices, 12800 faces: a bumpy sheet
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      obj << "v " << i << " " << j << " " << 3 * std::sin(i * 0.2) * std::cos(j * 0.15) << "\n";
    }
  }
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      const int a = j * side + i + 1;
      obj << "f " << a << " " << a + 1 << " " << a + side + 1 << "\nf " << a << " " << a + side + 1 << " " << a + side
          << "\n";
    }
  }
  const std::string path = write("sheet.obj", obj.str());
  for (bool doubleSided : {false, true}) {
    assetkit::Mesh mesh;
    MeshReport report;
    std::string error;
    MeshOptions options;
    options.doubleSided = doubleSided;
    ASSERT_TRUE(lumivo_import::importMesh(path, options, mesh, report, error)) << error;
    EXPECT_TRUE(report.simplified);
    EXPECT_EQ(report.sourceVertices, 6561u);
    EXPECT_EQ(report.sourceFaces, 12800u);
    EXPECT_LE(mesh.positions.size(), 979u);
    EXPECT_LE(mesh.faces.size(), 1619u);
    EXPECT_GT(mesh.faces.size(), doubleSided ? 1000u : 1000u);
    for (const std::string& p : assetkit::meshProblems(mesh)) ADD_FAILURE() << p;
    if (doubleSided) {
      const size_t half = mesh.faces.size() / 2;
      const assetkit::Triangle& front = mesh.faces[0];
      const assetkit::Triangle& back = mesh.faces[half];
      EXPECT_EQ(back[0], front[0] + mesh.positions.size() / 2);
      EXPECT_EQ(back[1], front[2] + mesh.positions.size() / 2);
    }
  }
}

TEST_F(ImportTest, ASlowImportSaysWhatItIsDoingOnItsStream) {
  // a 60 x 60 grid of squares: more faces than the limit, so it is also simplified
  std::ostringstream obj;
  for (int y = 0; y <= 60; ++y)
    for (int x = 0; x <= 60; ++x) obj << "v " << x << " " << y << " " << ((x * 7 + y * 3) % 5) * 0.1 << "\n";
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      const int a = y * 61 + x + 1;
      obj << "f " << a << " " << a + 1 << " " << a + 62 << "\nf " << a << " " << a + 62 << " " << a + 61 << "\n";
    }
  }
  const std::string path = write("grid.obj", obj.str());
  for (const double after : {0.0, 3600.0}) {
    SCOPED_TRACE(after);
    std::ostringstream progress;
    MeshOptions options;
    options.progress = &progress;
    options.progressAfterSeconds = after;
    assetkit::Mesh mesh;
    MeshReport report;
    std::string error;
    ASSERT_TRUE(lumivo_import::importMesh(path, options, mesh, report, error)) << error;
    ASSERT_TRUE(report.simplified);
    if (after == 0) {
      EXPECT_EQ(progress.str().rfind("lumivo-import: " + path + ": reading (0 s so far)\n", 0), 0u) << progress.str();
      EXPECT_NE(progress.str().find("lumivo-import: " + path + ": simplifying 7200 faces ("), std::string::npos)
          << progress.str();
    } else {
      EXPECT_EQ(progress.str(), "");  // quicker than the hour: nothing said
    }
  }
}

TEST_F(ImportTest, SaysWhyAMeshCannotBeUsed) {
  assetkit::Mesh mesh;
  MeshReport report;
  std::string error;
  const std::string missing = (dir_ / "missing.obj").string();
  EXPECT_FALSE(lumivo_import::importMesh(missing, MeshOptions{}, mesh, report, error));
  EXPECT_EQ(error.rfind(missing + ": cannot read it as a model", 0), 0u) << error;

  const std::string dangling = write("dangling.obj", "v 0 0 0\nf 1 2 3\n");
  EXPECT_FALSE(lumivo_import::importMesh(dangling, MeshOptions{}, mesh, report, error));
  EXPECT_EQ(error, dangling + ":2: the corner 2 names vertex 2, the file has 1 vertex");

  const std::string flat = write("flat.obj", "v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n");
  EXPECT_FALSE(lumivo_import::importMesh(flat, MeshOptions{}, mesh, report, error));
  EXPECT_EQ(error, flat + ": has no faces with an area");

  const std::string points = write("points.obj", "v 0 0 0\nv 1 0 0\n");
  EXPECT_FALSE(lumivo_import::importMesh(points, MeshOptions{}, mesh, report, error));
  EXPECT_EQ(error, points + ": has no faces with an area");
}

TEST_F(ImportTest, TwoByTwoPngKeepsItsFourColoursOnTheDacScale) {
  const std::string png = writePng("tex.png", 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  lumivo_import::RgbImage image;
  std::string error;
  ASSERT_TRUE(lumivo_import::loadImage(png, image, error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  std::vector<uint8_t> texture, palette;
  lumivo_import::quantiseTexture(image, texture, palette);
  ASSERT_EQ(texture.size(), 65536u);
  ASSERT_EQ(palette.size(), 96u);
  for (uint8_t t : texture) ASSERT_LT(t, 32);
  for (uint8_t c : palette) ASSERT_LE(c, 63);
  // the top left quarter is red, the bottom right one white
  const uint8_t topLeft = texture[0];
  const uint8_t bottomRight = texture[255 * 256 + 255];
  EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 3 * topLeft, palette.begin() + 3 * topLeft + 3),
            (std::vector<uint8_t>{63, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 3 * bottomRight, palette.begin() + 3 * bottomRight + 3),
            (std::vector<uint8_t>{63, 63, 63}));
}

TEST_F(ImportTest, ManyColoursAreReducedTo32) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) rgb.insert(rgb.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t(255 - x * 8)});
  }
  lumivo_import::RgbImage image{16, 16, rgb};
  std::vector<uint8_t> texture, palette;
  lumivo_import::quantiseTexture(image, texture, palette);
  std::set<uint8_t> used(texture.begin(), texture.end());
  EXPECT_GT(used.size(), 16u);
  EXPECT_LE(used.size(), 32u);
  for (uint8_t c : palette) ASSERT_LE(c, 63);
}

TEST_F(ImportTest, ReflectionPictureIsTransposedSoItsTopFacesUp) {
  // a picture white at the top, black at the bottom
  std::vector<uint8_t> rgb(256 * 256 * 3, 0);
  for (int y = 0; y < 128; ++y) std::fill(rgb.begin() + y * 256 * 3, rgb.begin() + (y + 1) * 256 * 3, 255);
  const std::vector<uint8_t> map = lumivo_import::reflectionFromPicture({256, 256, rgb});
  // refmap column = the normal's vertical component, column 0 facing up
  EXPECT_EQ(map[100 * 256 + 10], 255);
  EXPECT_EQ(map[100 * 256 + 200], 0);
}

TEST_F(ImportTest, CommandLineWritesACompleteSet) {
  const std::string obj = write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string png = writePng("grey.png", 2, 2, {0, 0, 0, 80, 80, 80, 160, 160, 160, 255, 255, 255});
  const fs::path out = dir_ / "set";
  ASSERT_EQ(run({"--out", out.string(), "--mesh", obj, "--texture", png, "--bump", png, "--reflection", png,
                 "--background", png}),
            0);
  const std::pair<const char*, uintmax_t> files[] = {
      {"mask.vtx", 2 + 18},  {"mask.txr", 2 + 12},   {"mask.nrm", 2 + 18},   {"mask.fct", 2 + 6}, {"zolte.raw", 64000},
      {"refmap.raw", 65536}, {"bumpmap.raw", 65536}, {"texture.raw", 65536}, {"texture.pal", 96}};
  for (const auto& [name, size] : files) EXPECT_EQ(fs::file_size(out / name), size) << name;
}

TEST_F(ImportTest, CommandLineFillsWhatIsNotGivenFromTheDefaultSet) {
  const fs::path out = dir_ / "defaults";
  ASSERT_EQ(run({"-o", out.string()}), 0);
  EXPECT_EQ(fs::file_size(out / "mask.fct"), 2 + 6 * 1608u);
}

// The report names the texture and bump map the set got. A model with no texture of its
// own gets a generated light checker rather than the built-in mask's painted stone; its
// colour 30 (the textured style's background) is not black, so the background still shows.
TEST_F(ImportTest, TheReportNamesTheTextureAndBumpMapAndAModelWithoutATextureGetsAChecker) {
  const std::string obj = write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string png = writePng("grey.png", 2, 2, {0, 0, 0, 80, 80, 80, 160, 160, 160, 255, 255, 255});
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> said;
    bool checker;
  } cases[] = {
      {{"--mesh", obj},
       {"  texture: the model has none, so a light clay checker of 8 x 8 squares that shows the model's shape -> "
        "texture.raw, texture.pal (--texture gives your own)\n",
        "bump map: the built-in hammered cells and engraved lines -> bumpmap.raw (--bump gives your own)\n"},
       true},
      {{"--mesh", obj, "--texture", png, "--bump", png},
       {"read " + png + ": 2 x 2 -> texture.raw, texture.pal\n", "read " + png + " -> bumpmap.raw\n"},
       false},
      {{}, {"texture: the built-in painted stone -> texture.raw, texture.pal\n", "bump map: the built-in"}, false},
  };
  const std::vector<uint8_t> builtIn = assetkit::buildTexturePalette();
  int n = 0;
  for (const auto& c : cases) {
    const fs::path set = dir_ / ("set" + std::to_string(++n));
    std::vector<std::string> args{"-o", set.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string err, out;
    ASSERT_EQ(run(args, &err, &out), 0) << err;
    for (const std::string& line : c.said) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    std::ifstream file(set / "texture.pal", std::ios::binary);
    const std::vector<uint8_t> palette((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(palette.size(), 96u);
    if (!c.checker) continue;
    EXPECT_NE(palette, builtIn) << "the built-in texture's palette";
    EXPECT_GT(palette[30 * 3] + palette[30 * 3 + 1] + palette[30 * 3 + 2], 30) << "colour 30 too dark for the background";
    std::ifstream raw(set / "texture.raw", std::ios::binary);
    const std::vector<uint8_t> texels((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_EQ(texels.size(), 65536u);
    // Light and dark squares: the texel 16 columns into the first square and the next differ in brightness.
    const auto brightness = [&](size_t texel) {
      return palette[3 * texels[texel]] + palette[3 * texels[texel] + 1] + palette[3 * texels[texel] + 2];
    };
    EXPECT_GT(std::abs(brightness(16 * 256 + 16) - brightness(16 * 256 + 48)), 20);
  }
}

// --version and --help need no --out.
TEST_F(ImportTest, VersionAndHelpAnswerWithoutAnOutputFolder) {
  std::string err, out;
  EXPECT_EQ(run({"--version"}, &err, &out), 0) << err;
  EXPECT_EQ(out.rfind("lumivo-import ", 0), 0u) << out;
  EXPECT_NE(out.find_first_of("0123456789"), std::string::npos) << out;
  EXPECT_EQ(err, "");
  EXPECT_EQ(run({"--help"}, &err, &out), 0) << err;
  EXPECT_NE(out.find("--mesh"), std::string::npos) << out;
}

TEST_F(ImportTest, CommandLineFailuresNameTheFileAndExitNonZero) {
  std::string err;
  const std::string notImage = write("notes.txt", "hello\n");
  EXPECT_EQ(run({"-o", (dir_ / "x").string(), "--texture", notImage}, &err), 1);
  EXPECT_NE(err.find("lumivo-import: " + notImage + ": cannot read it as an image"), std::string::npos) << err;

  EXPECT_EQ(run({"--mesh", notImage}, &err), 2);  // --out missing
  EXPECT_NE(err.find("lumivo-import: --out is required\nRun 'lumivo-import --help' for the options.\n"),
            std::string::npos)
      << err;

  EXPECT_EQ(run({"-o", (dir_ / "y").string(), "--radius", "20000"}, &err), 2);
  EXPECT_EQ(err.rfind("lumivo-import: --radius", 0), 0u) << err;

  const std::string obj = write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string blocker = write("file", "");
  EXPECT_EQ(run({"-o", blocker, "--mesh", obj}, &err), 1);
  EXPECT_NE(err.find("lumivo-import: cannot"), std::string::npos) << err;
}

}  // namespace
