// The real lumivo-import on small hostile files: models that crash, hang or exhaust the
// system's reader, files that are not regular files, and models naming files outside
// their folder. Each ends in a one-line refusal (or a warning and the default texture),
// never a crash, a wait or another file's bytes in a message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/model_fixtures.h"
#include "support/processes.h"

namespace {

namespace fs = std::filesystem;

class HostileModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumivo_hostile_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Both return the file's name, as a model in its own folder is named by one working there.
std::string write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.filename().string();
}

std::string fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path.filename().string();
}

// lumivo-import run in `folder`; killed if it has not ended within a minute.
RunResult importIn(const fs::path& folder, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {LUMIVO_IMPORT_BINARY, "-o", "set"};
  argv.insert(argv.end(), args.begin(), args.end());
  BackgroundProcess::Setup setup;
  setup.directory = folder;
  setup.outFile = folder / "out.txt";
  setup.errFile = folder / "err.txt";
  RunResult result;
  {
    BackgroundProcess import(argv, setup);
    result.status = import.waitForExit(60000).value_or(-1);
  }
  result.out = readText(folder / "out.txt");
  result.err = readText(folder / "err.txt");
  return result;
}

// No line of /etc/passwd in a message.
bool quotesPasswd(const std::string& message) {
  return message.find(":x:") != std::string::npos || message.find("nologin") != std::string::npos;
}

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One triangle as glTF, its buffer at `bufferUri` (a data URI by default); `nodes` and `extra`
// (more top-level members) as given.
std::string triangleGltf(const std::string& nodes = R"([{"mesh":0}])", const std::string& extra = "",
                         const std::string& bufferUri = "data:application/octet-stream;base64,"
                                                        "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",
                         const std::string& accessor = R"("count":3)", const std::string& primitive = "") {
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
         R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0})" + primitive +
         R"(}]}],"accessors":[{"bufferView":0,"componentType":5126,)" + accessor +
         R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
         R"("buffers":[{"byteLength":36,"uri":")" + bufferUri + "\"}]" + extra + "}";
}

std::string texturedGltf(const std::string& imageUri) {
  return triangleGltf(R"([{"mesh":0}])",
                      R"(,"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
                      R"("textures":[{"source":0}],"images":[{"uri":")" + imageUri + "\"}]",
                      "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",
                      R"("count":3)", R"(,"material":0)");
}

std::string nestedGltf(int depth) {
  std::string nodes = "[";
  for (int k = 0; k + 1 < depth; ++k) nodes += R"({"children":[)" + std::to_string(k + 1) + "]},";
  return triangleGltf(nodes + R"({"mesh":0}])");
}

const char* const kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

std::string plyWithFace(const std::string& faceLine) {
  return "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n" +
         faceLine + "\n";
}

// A Collada triangle with these positions (count and text) and this <p>, inside `nesting` nodes.
std::string colladaTriangle(const std::string& count, const std::string& positions, const std::string& corners,
                            int nesting = 1) {
  std::string open, close;
  for (int k = 0; k < nesting; ++k) open += "<node>", close += "</node>";
  return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries><geometry id="t"><mesh>
    <source id="t-p"><float_array id="t-a" count=")" +
         count + "\">" + positions + R"(</float_array>
      <technique_common><accessor source="#t-a" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="t-v"><input semantic="POSITION" source="#t-p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#t-v" offset="0"/><p>)" +
         corners + R"(</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s">)" +
         open + R"(<instance_geometry url="#t"/>)" + close + R"(</visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";
}

std::string glbClaiming(uint32_t jsonLength) {
  const std::string json = triangleGltf();
  std::string bytes = "glTF";
  auto word = [&](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char(v >> shift));
  };
  word(2);
  word(uint32_t(20 + json.size()));
  word(jsonLength);
  bytes += "JSON" + json;
  return bytes;
}

struct Refusal {
  const char* what;
  // Makes the files in the case's folder and returns the arguments after -o.
  std::function<std::vector<std::string>(const fs::path&)> make;
  std::string says;  // the message after "lumivo-import: ", with FILE for the path given
};

TEST_F(HostileModelsTest, EachIsRefusedInOneLineWithStatusOne) {
  const std::vector<Refusal> cases = {
      {"a PLY whose face line is 0", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.ply", plyWithFace("0"))};
       }, "the reader crashed on FILE (signal 6)"},
      {"a PLY whose first line is plyX", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.ply", "plyX\n" + plyWithFace("3 0 1 2").substr(4))};
       }, "FILE:1: not a line a PLY header can have"},
      {"a Collada float_array of count 0", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.dae", colladaTriangle("0", "", "0 1 2"))};
       }, "the reader crashed on FILE (signal 11)"},
      // 20 000 levels fit the reader's stack (see below); ten times as many do not
      {"a Collada scene nested 200000 deep", [](const fs::path& d) {
         return std::vector<std::string>{
             "--mesh", write(d / "m.dae", colladaTriangle("9", "0 0 0 1 0 0 0 1 0", "0 1 2", 200000))};
       }, "the reader crashed on FILE (signal 11)"},
      {"a glTF whose nodes are nested 200000 deep", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.gltf", nestedGltf(200000))};
       }, "the reader crashed on FILE (signal 11)"},
      {"a Collada triangle with a letter among its corners", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.dae", colladaTriangle("9", "0 0 0 1 0 0 0 1 0", "0 1 x"))};
       }, "the reader needed more than 4096 MB for FILE and was stopped"},
      {"a glTF sparse accessor without count", [](const fs::path& d) {
         return std::vector<std::string>{
             "--mesh", write(d / "m.gltf", triangleGltf(R"([{"mesh":0}])", "",
                                                        "data:application/octet-stream;base64,"
                                                        "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA",
                                                        R"("count":3,"sparse":{"indices":{"bufferView":0,)"
                                                        R"("componentType":5125},"values":{"bufferView":0}})"))};
       }, "FILE: cannot read it as a model: a sparse accessor without its count"},
      {"a GLB whose JSON chunk claims 0xffffffff bytes", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.glb", glbClaiming(0xffffffffu))};
       }, "FILE: a GLB whose JSON chunk claims 4294967295 bytes, the file has 0000"},
      {"/dev/zero as the mesh", [](const fs::path&) {
         return std::vector<std::string>{"--mesh", "/dev/zero"};
       }, "/dev/zero: not a regular file"},
      {"a FIFO as the mesh", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", fifo(d / "m.obj")};
       }, "FILE: not a regular file"},
      {"a FIFO as the texture", [](const fs::path& d) {
         return std::vector<std::string>{"--texture", fifo(d / "t.png")};
       }, "FILE: not a regular file"},
      {"a FIFO as the mtllib", [](const fs::path& d) {
         fifo(d / "fifo.mtl");
         return std::vector<std::string>{"--mesh", write(d / "m.obj", std::string("mtllib fifo.mtl\n") + kTriangleObj)};
       }, "FILE: it names 'fifo.mtl' (not a regular file)"},
      {"a FIFO as a glTF buffer", [](const fs::path& d) {
         fifo(d / "fifo.bin");
         return std::vector<std::string>{"--mesh", write(d / "m.gltf", triangleGltf(R"([{"mesh":0}])", "", "fifo.bin"))};
       }, "FILE: it names 'fifo.bin' (not a regular file)"},
      {"an mtllib up and out to /etc/passwd", [](const fs::path& d) {
         return std::vector<std::string>{
             "--mesh", write(d / "m.obj", std::string("mtllib ../../../../../../../../etc/passwd\n") + kTriangleObj)};
       }, "FILE: it names '../../../../../../../../etc/passwd', which is outside its folder"},
      {"a glTF buffer at /etc/passwd", [](const fs::path& d) {
         return std::vector<std::string>{"--mesh", write(d / "m.gltf", triangleGltf(R"([{"mesh":0}])", "", "/etc/passwd"))};
       }, "FILE: it names '/etc/passwd', which is outside its folder"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(&c - cases.data());
    fs::create_directories(folder);
    const std::vector<std::string> args = c.make(folder);
    const RunResult result = importIn(folder, args);
    EXPECT_EQ(result.status, 1) << result.err;
    std::string says = c.says;
    const size_t file = says.find("FILE");
    if (file != std::string::npos) says.replace(file, 4, args.back());
    const size_t digits = says.find("0000");
    if (digits != std::string::npos) says.replace(digits, 4, std::to_string(fs::file_size(folder / args.back())));
    // a slow one says first that it is still reading
    const std::string progress = "lumivo-import: " + args.back() + ": reading (";
    std::string refusal = result.err;
    while (refusal.rfind(progress, 0) == 0) refusal.erase(0, refusal.find('\n') + 1);
    EXPECT_EQ(refusal.rfind("lumivo-import: " + says, 0), 0u) << result.err;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(quotesPasswd(result.err)) << result.err;
    EXPECT_FALSE(fs::exists(folder / "set"));
  }
}

TEST_F(HostileModelsTest, AModelNested20000DeepIsReadOnTheReadersOwnStack) {
  // they overflowed the 8 MB stack of the importer's own process
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {{"m.dae", colladaTriangle("9", "0 0 0 1 0 0 0 1 0", "0 1 2", 20000)}, {"m.gltf", nestedGltf(20000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path folder = dir_ / c.file;
    const RunResult result = importIn(folder, {"--mesh", write(folder / c.file, c.bytes)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fs::file_size(folder / "set" / "mask.fct"), 2u + 6u);
  }
}

TEST_F(HostileModelsTest, ATriangleRepeated40000TimesIsOneFaceAndNeedsNoSimplifying) {
  std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int k = 0; k < 40000; ++k) obj += "f 1 2 3\n";
  const RunResult result = importIn(dir_, {"--mesh", write(dir_ / "many.obj", obj)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("3 vertices, 1 face (39999 repeated faces left out)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("not simplified"), std::string::npos) << result.out;
  EXPECT_EQ(fs::file_size(dir_ / "set" / "mask.fct"), 2u + 6u);
}

// What a model names outside its folder, or as a FIFO, for its texture: a warning naming the
// reference, and the texture a model without one gets (not the outside picture).
TEST_F(HostileModelsTest, ATextureTheModelMayNotReadIsLeftOutAndTheWarningNamesTheReference) {
  const std::string red = text(pngBytes(1, 1, {255, 0, 0}));
  const fs::path secret = dir_ / "secret.png";
  write(secret, red);
  const struct {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // the model
    std::string reference;
    std::string why;
  } cases[] = {
      {"map_Kd ../secret.png", [](const fs::path& d) {
         write(d / "m.mtl", "newmtl m\nmap_Kd ../secret.png\n");
         return write(d / "m.obj", std::string("mtllib m.mtl\nusemtl m\n") + kTriangleObj);
       }, "'../secret.png'", "outside its folder"},
      {"map_Kd at an absolute path", [&](const fs::path& d) {
         write(d / "m.mtl", "newmtl m\nmap_Kd " + secret.string() + "\n");
         return write(d / "m.obj", std::string("mtllib m.mtl\nusemtl m\n") + kTriangleObj);
       }, "'" + secret.string() + "'", "outside its folder"},
      {"map_Kd a FIFO", [](const fs::path& d) {
         fifo(d / "fifo.png");
         write(d / "m.mtl", "newmtl m\nmap_Kd fifo.png\n");
         return write(d / "m.obj", std::string("mtllib m.mtl\nusemtl m\n") + kTriangleObj);
       }, "'fifo.png'", "not a regular file"},
      {"a glTF image uri outside", [](const fs::path& d) { return write(d / "m.gltf", texturedGltf("../secret.png")); },
       "'../secret.png'", "outside its folder"},
      {"a glTF image uri a FIFO", [](const fs::path& d) {
         fifo(d / "fifo.png");
         return write(d / "m.gltf", texturedGltf("fifo.png"));
       }, "'fifo.png'", "not a regular file"},
  };
  // what a model without a texture of its own gets
  ASSERT_EQ(importIn(dir_, {"--mesh", write(dir_ / "plain.obj", kTriangleObj)}).status, 0);
  const std::string withoutTexture = readAll(dir_ / "set" / "texture.raw");
  ASSERT_FALSE(withoutTexture.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(&c - cases);
    const std::string model = c.make(folder);
    const RunResult result = importIn(folder, {"--mesh", model});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("it names " + c.reference), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    EXPECT_EQ(readAll(folder / "set" / "texture.raw"), withoutTexture);  // nothing of the picture
  }
}

TEST_F(HostileModelsTest, FilesInTheModelsOwnFolderAndBelowAreRead) {
  write(dir_ / "materials" / "m.mtl", "newmtl m\nmap_Kd textures/red.png\n");
  write(dir_ / "textures" / "red.png", text(pngBytes(1, 1, {255, 0, 0})));
  const std::string model = write(dir_ / "m.obj", std::string("mtllib materials/m.mtl\nusemtl m\n") + kTriangleObj);
  const RunResult result = importIn(dir_, {"--mesh", model});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("texture: the model's own base colour"), std::string::npos) << result.out;
  EXPECT_EQ(readAll(dir_ / "set" / "texture.pal").substr(0, 3), std::string("\x3f\0\0", 3));
}

}  // namespace
