// Files dropped onto the window: a model becomes the object and an image the texture of
// a new set, made from the set shown, in the imports folder of the data home.
#include "import/dropped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/demo_fixture.h"
#include "support/model_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class DroppedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lumivo_dropped_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    imports_ = dir_ / "imports";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, imports_;
};

TEST_F(DroppedFileTest, AModelBecomesTheObjectAndAnImageTheTextureOfANewSet) {
  const fs::path builtIn = defaultAssetDir();
  const FixtureModel sphere = sphereModel(6, 8);
  const fs::path model = dir_ / "my ball.glb";
  writeFile(model, glbBytes(sphere, pngBytes(1, 1, {255, 0, 0})));

  const lumivo_import::DropResult ball = lumivo_import::importDropped(model.string(), builtIn.string(), imports_.string());
  ASSERT_TRUE(ball.ok) << ball.message;
  EXPECT_EQ(ball.setDirectory, (imports_ / "my_ball").string());
  EXPECT_EQ(ball.message, "imported my ball.glb (" + std::to_string(sphere.positions.size()) + " vertices, " +
                              std::to_string(sphere.triangles.size()) + " faces and its own texture) into " +
                              ball.setDirectory);
  EXPECT_EQ(bytesOf(imports_ / "my_ball" / "mask.fct").size(), 2 + 6 * sphere.triangles.size());
  EXPECT_EQ(bytesOf(imports_ / "my_ball" / "texture.pal")[0], 63);  // the model's red
  for (const char* kept : {"zolte.raw", "refmap.raw", "bumpmap.raw"}) {
    EXPECT_EQ(bytesOf(imports_ / "my_ball" / kept), bytesOf(builtIn / kept)) << kept;
  }

  const fs::path image = dir_ / "blue.png";
  writeFile(image, pngBytes(1, 1, {0, 0, 255}));
  const lumivo_import::DropResult blue = lumivo_import::importDropped(image.string(), ball.setDirectory, imports_.string());
  ASSERT_TRUE(blue.ok) << blue.message;
  EXPECT_EQ(blue.setDirectory, (imports_ / "my_ball+blue").string());
  EXPECT_EQ(blue.message, "imported blue.png (its texture) into " + blue.setDirectory);
  EXPECT_EQ(bytesOf(imports_ / "my_ball+blue" / "mask.fct"), bytesOf(imports_ / "my_ball" / "mask.fct"));
  EXPECT_EQ(bytesOf(imports_ / "my_ball+blue" / "texture.pal")[2], 63);

  const lumivo_import::DropResult onDefault =
      lumivo_import::importDropped(image.string(), builtIn.string(), imports_.string());
  ASSERT_TRUE(onDefault.ok) << onDefault.message;
  EXPECT_EQ(onDefault.setDirectory, (imports_ / "default+blue").string());
  EXPECT_EQ(bytesOf(imports_ / "default+blue" / "mask.vtx"), bytesOf(builtIn / "mask.vtx"));
}

TEST_F(DroppedFileTest, AFileThatCannotBeReadMakesNoSetAndSaysWhy) {
  const fs::path notes = dir_ / "notes.txt";
  writeFile(notes, {'h', 'i', '\n'});
  const lumivo_import::DropResult result =
      lumivo_import::importDropped(notes.string(), defaultAssetDir(), imports_.string());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot import it: " + notes.string() + ": cannot read it as a model: no reader knows its "
                                                                    "format (OBJ, glTF, PLY, STL, FBX, Collada, 3DS and "
                                                                    "others are known)");
  EXPECT_FALSE(fs::exists(imports_));
}

TEST_F(DroppedFileTest, AReaderThatCrashesIsARefusalAndTheNextDropStillWorks) {
  // the system's PLY reader aborts on a face of no corners
  const fs::path crashing = dir_ / "empty face.ply";
  const std::string ply =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n0\n";
  writeFile(crashing, std::vector<uint8_t>(ply.begin(), ply.end()));
  const lumivo_import::DropResult refused =
      lumivo_import::importDropped(crashing.string(), defaultAssetDir(), imports_.string());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "cannot import it: the reader crashed on " + crashing.string() + " (signal 6)");
  EXPECT_FALSE(fs::exists(imports_ / "empty_face"));

  const fs::path model = dir_ / "ball.glb";
  writeFile(model, glbBytes(sphereModel(6, 8)));
  const lumivo_import::DropResult ball = lumivo_import::importDropped(model.string(), defaultAssetDir(), imports_.string());
  ASSERT_TRUE(ball.ok) << ball.message;
  EXPECT_EQ(ball.setDirectory, (imports_ / "ball").string());
}

TEST_F(DroppedFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const fs::path pipe = dir_ / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const lumivo_import::DropResult result =
      lumivo_import::importDropped(pipe.string(), defaultAssetDir(), imports_.string());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot import it: " + pipe.string() + ": not a regular file");
}

// The same file dropped again makes a new set beside the first, which stays as it was;
// a model of one face says so in the singular.
TEST_F(DroppedFileTest, ANameTakenAlreadyGivesANewSetBesideIt) {
  const fs::path model = dir_ / "ok.obj";
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  writeFile(model, std::vector<uint8_t>(triangle.begin(), triangle.end()));
  const lumivo_import::DropResult first = lumivo_import::importDropped(model.string(), defaultAssetDir(), imports_.string());
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(first.setDirectory, (imports_ / "ok").string());
  EXPECT_EQ(first.message, "imported ok.obj (3 vertices, 1 face) into " + first.setDirectory);
  const std::vector<uint8_t> firstFaces = bytesOf(imports_ / "ok" / "mask.fct");

  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";
  writeFile(model, std::vector<uint8_t>(square.begin(), square.end()));
  for (const char* expected : {"ok-2", "ok-3"}) {
    const lumivo_import::DropResult again =
        lumivo_import::importDropped(model.string(), defaultAssetDir(), imports_.string());
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(again.setDirectory, (imports_ / expected).string());
    EXPECT_NE(again.message.find("(4 vertices, 2 faces)"), std::string::npos) << again.message;
  }
  EXPECT_EQ(bytesOf(imports_ / "ok" / "mask.fct"), firstFaces) << "the first set is left as it was";
  EXPECT_NE(bytesOf(imports_ / "ok-2" / "mask.fct"), firstFaces);
}

}  // namespace
