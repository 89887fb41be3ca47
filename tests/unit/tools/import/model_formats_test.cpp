// lumivo-import on one small sphere in each format it is checked with, and on files
// it must refuse: each readable one becomes a mesh within every limit of the demo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "import/import_tool.h"
#include "import/mesh_import.h"
#include "make_assets/asset_format.h"
#include "support/model_fixtures.h"
#include "support/processes.h"
#include "unit/tools/demo_view.h"

namespace {

namespace fs = std::filesystem;
using lumivo_import::MeshOptions;
using lumivo_import::MeshReport;
using lumivo_import::NormalSource;

constexpr int kRings = 6, kSegments = 8;

const FixtureModel& sphere() {
  static const FixtureModel model = sphereModel(kRings, kSegments);
  return model;
}

class ModelFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumivo_model_formats_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return write(name, std::string(bytes.begin(), bytes.end()));
  }

  int run(std::vector<std::string> args, std::string* outText = nullptr, std::string* errText = nullptr) {
    args.insert(args.begin(), "lumivo-import");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = lumivo_import::runImport(static_cast<int>(argv.size()), argv.data(), out, err);
    if (outText) *outText = out.str();
    if (errText) *errText = err.str();
    return status;
  }

  fs::path dir_;
};

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FormatCase {
  const char* file;
  std::function<std::string(const FixtureModel&)> bytes;
  const char* format;  // part of the reader's name
  bool keepsTheFilesAttributes;  // STL has only positions and one normal a face
};

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

const std::vector<FormatCase>& formats() {
  static const std::vector<FormatCase> cases = {
      {"sphere.obj", [](const FixtureModel& m) { return objText(m); }, "Wavefront", true},
      {"sphere.gltf", [](const FixtureModel& m) { return gltfText(m); }, "glTF2", true},
      {"sphere.glb", [](const FixtureModel& m) { return text(glbBytes(m)); }, "glTF2", true},
      {"sphere.ply", [](const FixtureModel& m) { return plyText(m); }, "PLY", true},
      {"sphere.stl", [](const FixtureModel& m) { return text(stlBytes(m)); }, "STL", false},
  };
  return cases;
}

// Facing the viewer at the start rotation: a face runs counter-clockwise on the screen
// exactly where its normals point toward the viewer (-y).
void expectFrontFacesRunCounterClockwise(const assetkit::Mesh& mesh) {
  const demo_view::Rotation start = demo_view::rotationFor(128, 0);
  for (const assetkit::Triangle& f : mesh.faces) {
    const int ny = mesh.normals[f[0]].ny + mesh.normals[f[1]].ny + mesh.normals[f[2]].ny;
    if (std::abs(ny) < 200) continue;  // nearly edge-on
    const int64_t t = demo_view::screenOrientation(demo_view::project(mesh.positions[f[0]], start, 200),
                                                   demo_view::project(mesh.positions[f[1]], start, 200),
                                                   demo_view::project(mesh.positions[f[2]], start, 200));
    if (t != 0) {  // t = 0: the corners on one screen line
      EXPECT_EQ(t > 0, ny < 0) << f[0] << " " << f[1] << " " << f[2];
    }
  }
}

TEST_F(ModelFormatsTest, EachFormatBecomesAMeshWithinEveryLimit) {
  std::vector<std::vector<assetkit::NamedFile>> keptAttributes;
  for (const FormatCase& c : formats()) {
    SCOPED_TRACE(c.file);
    const std::string path = write(c.file, c.bytes(sphere()));
    assetkit::Mesh mesh;
    MeshReport report;
    std::string error;
    ASSERT_TRUE(lumivo_import::importMesh(path, MeshOptions{}, mesh, report, error)) << error;
    EXPECT_NE(report.format.find(c.format), std::string::npos) << report.format;
    EXPECT_EQ(report.meshes, 1u);
    EXPECT_EQ(report.corners, 3 * sphere().triangles.size());
    EXPECT_EQ(report.sourceFaces, sphere().triangles.size());
    EXPECT_EQ(mesh.faces.size(), sphere().triangles.size());
    for (const std::string& p : assetkit::meshProblems(mesh)) ADD_FAILURE() << p;
    demo_view::expectOnScreenAndInTheBinsAtEveryRotation(mesh);

    expectFrontFacesRunCounterClockwise(mesh);

    if (c.keepsTheFilesAttributes) {
      EXPECT_EQ(report.sourceVertices, sphere().positions.size());
      EXPECT_EQ(report.normals, NormalSource::File);
      EXPECT_EQ(report.texCoordsProjected, 0u);
      keptAttributes.push_back(assetkit::encodeMesh(mesh));
    } else {
      // one vertex a place: the seam and the poles welded, normals made smooth
      EXPECT_EQ(report.sourceVertices, size_t((kRings - 1) * kSegments + 2));
      EXPECT_EQ(report.normals, NormalSource::ComputedFaceNormalsOnly);
      EXPECT_EQ(report.texCoordsKept, 0u);
      for (const ModelNormal& n : mesh.normals) {
        const ModelVertex& p = mesh.positions[&n - mesh.normals.data()];
        // on a sphere a smooth normal points away from the centre
        EXPECT_GT(double(n.nx) * p.x + double(n.ny) * p.y + double(n.nz) * p.z, 0.9 * 256 * assetkit::radiusOf(p));
      }
    }
  }
  // The same sphere gives the same four files whichever of these formats holds it.
  for (size_t k = 1; k < keptAttributes.size(); ++k) {
    for (size_t f = 0; f < keptAttributes[k].size(); ++f) {
      EXPECT_EQ(keptAttributes[k][f].bytes, keptAttributes[0][f].bytes) << formats()[k].file << " " << f;
    }
  }
}

TEST_F(ModelFormatsTest, ARealDracoCompressedGlbIsRead) {
  // The reader decodes Draco: the sphere's GLB compressed by Draco's own transcoder
  // comes out as the same mesh, to within the quantisation of its positions.
  if (!onPath("draco_transcoder")) GTEST_SKIP() << "draco_transcoder (Debian package draco) is needed";
  const std::string plain = write("plain.glb", glbBytes(sphere()));
  const std::string compressed = (dir_ / "compressed.glb").string();
  const RunResult transcoded = runCommand({"draco_transcoder", "-i", plain, "-o", compressed});
  ASSERT_EQ(transcoded.status, 0) << transcoded.out << transcoded.err;
  ASSERT_NE(text(readFile(compressed)).find("KHR_draco_mesh_compression"), std::string::npos);
  assetkit::Mesh expected, mesh;
  MeshReport report;
  std::string error;
  ASSERT_TRUE(lumivo_import::importMesh(plain, MeshOptions{}, expected, report, error)) << error;
  ASSERT_TRUE(lumivo_import::importMesh(compressed, MeshOptions{}, mesh, report, error)) << error;
  ASSERT_EQ(mesh.positions.size(), expected.positions.size());
  ASSERT_EQ(mesh.faces.size(), expected.faces.size());
  for (const std::string& p : assetkit::meshProblems(mesh)) ADD_FAILURE() << p;
  // Draco may order the vertices its own way: every vertex has one close by in the plain mesh
  for (const ModelVertex& p : mesh.positions) {
    double nearest = 1e9;
    for (const ModelVertex& q : expected.positions) {
      nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    }
    EXPECT_LT(nearest, 40) << p.x << " " << p.y << " " << p.z;
  }
  demo_view::expectOnScreenAndInTheBinsAtEveryRotation(mesh);
  expectFrontFacesRunCounterClockwise(mesh);
}

TEST_F(ModelFormatsTest, MeshesOfOneSceneAreMergedWhereTheirNodesPlaceThem) {
  // the sphere twice, the second mirrored and 3 units to the right: 5 units wide, 2 high
  const std::string path = write("pair.gltf", gltfText(sphere(), {NodePlacement{}, {{3, 0, 0}, {-1, 1, 1}}}));
  assetkit::Mesh mesh;
  MeshReport report;
  std::string error;
  ASSERT_TRUE(lumivo_import::importMesh(path, MeshOptions{}, mesh, report, error)) << error;
  EXPECT_EQ(report.meshes, 2u);
  EXPECT_EQ(mesh.positions.size(), 2 * sphere().positions.size());
  EXPECT_EQ(mesh.faces.size(), 2 * sphere().triangles.size());
  int low = 1 << 20, high = -(1 << 20), bottom = 1 << 20, top = -(1 << 20);
  for (const ModelVertex& p : mesh.positions) {
    low = std::min<int>(low, p.x), high = std::max<int>(high, p.x);
    bottom = std::min<int>(bottom, p.z), top = std::max<int>(top, p.z);
  }
  EXPECT_NEAR(double(high - low) / (top - bottom), 2.5, 0.02);
  demo_view::expectOnScreenAndInTheBinsAtEveryRotation(mesh);
  // the mirrored copy is turned round: its faces still front outward, its normals outward
  expectFrontFacesRunCounterClockwise(mesh);
  for (size_t k = sphere().positions.size(); k < mesh.positions.size(); ++k) {
    const double centreX = high - (high - low) / 5.0;  // the second sphere's middle
    const ModelVertex& p = mesh.positions[k];
    const ModelNormal& n = mesh.normals[k];
    EXPECT_GT(n.nx * (p.x - centreX) + double(n.ny) * p.y + double(n.nz) * (p.z - (top + bottom) / 2.0), 0) << k;
  }
}

TEST_F(ModelFormatsTest, AColladaBoxWithZUpStandsUprightFacingOutward) {
  // 2 x 2 x 6 along the file's z, which it declares as up
  const std::string path = write("tall.dae", R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_geometries>
    <geometry id="box" name="box">
      <mesh>
        <source id="box-positions">
          <float_array id="box-positions-array" count="24">-1 -1 0 1 -1 0 1 1 0 -1 1 0 -1 -1 6 1 -1 6 1 1 6 -1 1 6</float_array>
          <technique_common><accessor source="#box-positions-array" count="8" stride="3">
            <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
          </accessor></technique_common>
        </source>
        <vertices id="box-vertices"><input semantic="POSITION" source="#box-positions"/></vertices>
        <triangles count="12">
          <input semantic="VERTEX" source="#box-vertices" offset="0"/>
          <p>0 2 1 0 3 2 4 5 6 4 6 7 0 1 5 0 5 4 1 2 6 1 6 5 2 3 7 2 7 6 3 0 4 3 4 7</p>
        </triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene"><node id="box-node"><instance_geometry url="#box"/></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)");
  assetkit::Mesh mesh;
  MeshReport report;
  std::string error;
  ASSERT_TRUE(lumivo_import::importMesh(path, MeshOptions{}, mesh, report, error)) << error;
  EXPECT_EQ(report.format, "Collada");
  ASSERT_EQ(mesh.positions.size(), 8u);
  EXPECT_EQ(mesh.faces.size(), 12u);
  for (size_t k = 0; k < mesh.positions.size(); ++k) {
    const ModelVertex& p = mesh.positions[k];
    EXPECT_NEAR(std::abs(p.z), 3 * std::abs(p.x), 2) << k;  // upright in the demo's axes, z up
    EXPECT_EQ(std::abs(p.y), std::abs(p.x)) << k;
    const ModelNormal& n = mesh.normals[k];
    EXPECT_GT(double(n.nx) * p.x + double(n.ny) * p.y + double(n.nz) * p.z, 0) << k;
  }
  demo_view::expectOnScreenAndInTheBinsAtEveryRotation(mesh);
}

// The palette entry of the texel at the top left of texture.raw.
std::vector<uint8_t> topLeftColour(const fs::path& set) {
  const std::vector<uint8_t> texture = readFile(set / "texture.raw");
  const std::vector<uint8_t> palette = readFile(set / "texture.pal");
  if (texture.empty() || palette.size() < 96) return {};
  return {palette.begin() + 3 * texture[0], palette.begin() + 3 * texture[0] + 3};
}

TEST_F(ModelFormatsTest, TheModelsOwnBaseColourTextureIsTakenUnlessOneIsGiven) {
  // 2 x 2: red at the top left
  const std::vector<uint8_t> png = pngBytes(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  ASSERT_FALSE(png.empty());
  const std::string glb = write("textured.glb", glbBytes(sphere(), png));
  write("skin.png", png);
  write("sphere.mtl", "newmtl skin\nmap_Kd skin.png\n");
  const std::string obj = write("textured.obj", objText(sphere(), "sphere.mtl", "skin"));
  for (const std::string& model : {glb, obj}) {
    SCOPED_TRACE(model);
    const fs::path out = dir_ / ("set-" + fs::path(model).extension().string().substr(1));
    std::string said, err;
    ASSERT_EQ(run({"-o", out.string(), "--mesh", model}, &said, &err), 0) << err;
    EXPECT_NE(said.find("texture: the model's own base colour"), std::string::npos) << said;
    EXPECT_EQ(topLeftColour(out), (std::vector<uint8_t>{63, 0, 0}));
  }
  // --texture wins over the model's own
  const std::string blue = write("blue.png", pngBytes(1, 1, {0, 0, 255}));
  const fs::path out = dir_ / "given";
  std::string said, err;
  ASSERT_EQ(run({"-o", out.string(), "--mesh", glb, "--texture", blue}, &said, &err), 0) << err;
  EXPECT_EQ(topLeftColour(out), (std::vector<uint8_t>{0, 0, 63}));
  EXPECT_NE(said.find("--texture is used instead of the model's own"), std::string::npos) << said;
}

// A PNG that is no more than a signature and a header chunk saying how large it is.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(v >> shift));
  }
  chunk.insert(chunk.end(), {8, 2, 0, 0, 0});
  const uLong crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(crc >> shift));
  return bytes;
}

TEST_F(ModelFormatsTest, UnusableFilesAreRefusedWithTheirReasonAndTheOutputIsUntouched) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::string draco =
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],)"
      R"("extensionsRequired":["KHR_draco_mesh_compression"],"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"extensions":{"KHR_draco_mesh_compression":)"
      R"({"bufferView":0,"attributes":{"POSITION":0}}}}]}],"accessors":[{"componentType":5126,"count":3,"type":"VEC3"}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":4}],"buffers":[{"byteLength":4,"uri":"data:application/octet-stream;base64,AAAAAA=="}]})";
  std::string meshopt = gltfText(sphere());
  meshopt.insert(1, R"("extensionsRequired":["EXT_meshopt_compression"],)");
  const struct {
    const char* file;
    std::string bytes;
    const char* option;
    std::string reason;  // after "lumivo-import: <file>"
  } cases[] = {
      {"overflow.obj", triangle + "f 1 2 1431655767\n", "--mesh",
       ":4: the corner 1431655767 names vertex 1431655767, the file has 3 vertices"},
      {"overflow-vt.obj", triangle + "vt 0 0\nf 1/1 2/1 3/1073741825\n", "--mesh",
       ":5: the corner 3/1073741825 names texture coordinate 1073741825, the file has 1 texture coordinate"},
      {"overflow-vn.obj", triangle + "vn 0 0 1\nf 1//1 2//1 3//715827884\n", "--mesh",
       ":5: the corner 3//715827884 names normal 715827884, the file has 1 normal"},
      {"behind.obj", triangle + "f 1 2 -4\n", "--mesh", ":4: the corner -4 names vertex -4"},
      {"nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n", "--mesh",
       ":2: the vertex has the coordinate nan, which is not a finite number"},
      {"infinite.obj", "v 0 0 0\nv 1 0 0\nvt 0 0\nv 0 1e39 0\nf 1 2 3\n", "--mesh",
       ":4: the vertex has the coordinate 1e39, which is not a finite number"},
      {"nan.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 inf 0\n3 0 1 2\n",
       "--mesh", ": vertex 2 of mesh 0"},
      {"bad-type.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty lis& uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
       "--mesh", ":8: not a line a PLY header can have"},
      {"no-end.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty list uchar int vertex_indices\n~end_header\n0 0 0\n",
       "--mesh", ":9: not a line a PLY header can have"},
      {"nul.ply", std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\neleme\0\0\0", 63),
       "--mesh", ":5: not a line a PLY header can have"},
      {"short.ply", "ply\nformat ascii 1.0\nelement vertex 3\n", "--mesh",
       ": a PLY header without its end_header line"},
      // The reader hung on these headers (found by fuzzing): any case of the magic, and bytes after it.
      {"mixed-case.ply",
       std::string("pLy\nformat ascii 1.0\nelem\xd9"
                   "ent vertex 3\nproperty float x\nproperty float y\n"
                   "propvtert\t\0\0\0y float z\nelement face 1!pro1 2\n",
                   118),
       "--mesh", ":3: not a line a PLY header can have"},
      {"magic-and-more.ply", "pLy\xff\xff\nformat ascii 1.0\nelex 3\nprope 6 5\nf pq3o1 2\n", "--mesh",
       ":1: not a line a PLY header can have"},
      {"draco.gltf", draco, "--mesh", ": cannot read it as a model (GLTF: Invalid Draco mesh compression"},
      {"meshopt.gltf", meshopt, "--mesh",
       ": cannot read it as a model: it requires the glTF extension EXT_meshopt_compression, which the reader does "
       "not have"},
      {"model.xyz", "nobody reads this\n", "--mesh",
       ": cannot read it as a model: no reader knows its format"},
      {"points.obj", "v 0 0 0\nv 1 0 0\n", "--mesh", ": has no faces with an area"},
      {"huge.png", text(pngHeaderOnly(16000, 16000)), "--texture",
       ": 16000 x 16000 pixels, more than the 64 megapixels an image may have"},
      {"wide.png", text(pngHeaderOnly(70000, 1000)), "--bump",
       ": 70000 x 1000 pixels, more than the 64 megapixels an image may have"},
  };
  const fs::path out = dir_ / "set";
  fs::create_directories(out);
  std::ofstream(out / "mask.vtx") << "what was there";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = write(c.file, c.bytes);
    std::string said, err;
    EXPECT_EQ(run({"-o", out.string(), c.option, path}, &said, &err), 1);
    EXPECT_EQ(err.rfind("lumivo-import: " + path + c.reason, 0), 0u) << err;
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    EXPECT_EQ(text(readFile(out / "mask.vtx")), "what was there");
  }
}

TEST_F(ModelFormatsTest, OutputsAreRenamedIntoPlaceAndALinkAtANameIsReplacedNotFollowed) {
  const fs::path out = dir_ / "set";
  fs::create_directories(out);
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, out / "mask.fct");
  std::string said, err;
  ASSERT_EQ(run({"-o", out.string(), "--mesh", write("sphere.obj", objText(sphere()))}, &said, &err), 0) << err;
  EXPECT_EQ(text(readFile(victim)), "keep me");
  EXPECT_FALSE(fs::is_symlink(out / "mask.fct"));
  EXPECT_EQ(fs::file_size(out / "mask.fct"), 2 + 6 * sphere().triangles.size());
  // exactly the nine files, no temporary left, and each named in the report
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++entries;
    EXPECT_NE(said.find("wrote " + entry.path().string() + " ("), std::string::npos) << entry.path() << "\n" << said;
  }
  EXPECT_EQ(entries, 9u);
}

TEST_F(ModelFormatsTest, AFileThatCannotBePutInPlaceLeavesEveryOtherAsItWas) {
  const fs::path out = dir_ / "set";
  fs::create_directories(out / "texture.pal");  // a directory where the last file goes
  std::ofstream(out / "mask.vtx") << "what was there";
  std::string said, err;
  EXPECT_EQ(run({"-o", out.string(), "--mesh", write("sphere.obj", objText(sphere()))}, &said, &err), 1);
  EXPECT_EQ(err, "lumivo-import: cannot write '" + (out / "texture.pal").string() + "': a directory has that name\n");
  EXPECT_EQ(text(readFile(out / "mask.vtx")), "what was there");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mask.vtx", "texture.pal"}));  // no temporary left behind
}

TEST_F(ModelFormatsTest, TheReportSaysWhatWasReadAndMadeAndQuietSaysNothing) {
  const std::string path = write("sphere.stl", stlBytes(sphere()));
  std::string said, err;
  ASSERT_EQ(run({"-o", (dir_ / "a").string(), "--mesh", path}, &said, &err), 0) << err;
  const size_t faces = sphere().triangles.size();
  const size_t places = (kRings - 1) * kSegments + 2;
  for (const std::string& line :
       {"read " + path + ": Stereolithography (STL), 1 mesh, " + std::to_string(3 * faces) + " corners welded into " +
            std::to_string(places) + " vertices, " + std::to_string(faces) + " faces\n",
        std::string("  normals: computed from the faces (the file has only one a face)\n"),
        std::string("  texture coordinates: generated, the texture projected onto the front (the file has none)\n"),
        std::string("  not simplified: within the limits of 979 vertices and 1619 faces\n"),
        "wrote " + (dir_ / "a" / "mask.vtx").string() + " (" + std::to_string(2 + 6 * places) + " bytes)\n",
        std::string("done in ")}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  }
  said = "x";
  ASSERT_EQ(run({"-o", (dir_ / "b").string(), "--mesh", path, "--quiet"}, &said, &err), 0) << err;
  EXPECT_EQ(said, "");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fs::exists(dir_ / "b" / "texture.pal"));
}

}  // namespace
