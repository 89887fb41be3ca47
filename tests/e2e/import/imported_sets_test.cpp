// Sets made by the real lumivo-import from one small sphere in each format, shown by
// the real program headless in every style: each loads, no face leaves the depth
// bins, and the object is drawn in every style.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/model_fixtures.h"
#include "support/processes.h"
#include "support/run_lumivo.h"

namespace {

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Pixels of the shot's middle (where the object turns) that differ from its left edge
// column of the same row, which stays background at the start distance.
int objectPixels(const IndexedPng& shot) {
  int count = 0;
  for (int y = 40; y < 160; ++y) {
    for (int x = 110; x < 210; ++x) count += shot.pixels[y * 320 + x] != shot.pixels[y * 320 + 2];
  }
  return count;
}

TEST(ImportedSets, EachFormatLoadsAndIsDrawnInEveryStyle) {
  const FixtureModel sphere = sphereModel(6, 8);
  const std::vector<uint8_t> png = pngBytes(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  const struct {
    const char* file;
    std::string bytes;
  } models[] = {
      {"sphere.obj", objText(sphere)},        {"sphere.gltf", gltfText(sphere)},
      {"sphere.glb", text(glbBytes(sphere, png))}, {"sphere.ply", plyText(sphere)},
      {"sphere.stl", text(stlBytes(sphere))},
  };
  const char* styles[][2] = {{"plastic", ""},  {"metal", "key m"},          {"metal-bump", "key b"},
                             {"texture-bump", "key t"}, {"texture", "key b"}, {"dots", "key p; frames 2; key s"}};
  for (const auto& model : models) {
    SCOPED_TRACE(model.file);
    TempDir dir;
    writeBytes(dir.file(model.file), std::vector<uint8_t>(model.bytes.begin(), model.bytes.end()));
    const std::string set = dir.file("set");
    const RunResult imported = runCommand({LUMIVO_IMPORT_BINARY, "-o", set, "--mesh", dir.file(model.file), "-q"});
    ASSERT_EQ(imported.status, 0) << imported.err;

    std::string script = "frames 4";
    for (const auto& style : styles) {
      if (*style[1]) script += std::string("; ") + style[1] + "; frames 40";
      script += "; shot " + dir.file(std::string(style[0]) + ".png");
    }
    const RunResult run = runLumivo({"--backend", "headless", "--data", set, "--script", script});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("facet out of bin range"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Faces in Object           - " + std::to_string(sphere.triangles.size()) + "\n"),
              std::string::npos)
        << run.out;
    std::set<std::vector<uint8_t>> distinct;
    for (const auto& style : styles) {
      SCOPED_TRACE(style[0]);
      const IndexedPng shot = readIndexedPng(dir.file(std::string(style[0]) + ".png"));
      ASSERT_EQ(shot.pixels.size(), 64000u);
      // the object covers a good part of the middle; the dots a few pixels
      EXPECT_GT(objectPixels(shot), std::string(style[0]) == "dots" ? 20 : 1000);
      distinct.insert(shot.pixels);
    }
    EXPECT_EQ(distinct.size(), std::size(styles));
  }
}

}  // namespace

// A disk that fills up while the set is written (here: a file size limit, which fails a
// write as a full disk does) is named with its reason, and the folder the run made for
// the set is taken away again; a folder that was there stays.
TEST(ImportedSets, AFullDiskSaysWhyAndLeavesNoNewFolderBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("there"));
  const struct {
    std::string out;
    std::string gone;  // the folder that must not be left
    std::string kept;
  } cases[] = {
      {dir.file("new/set"), dir.file("new"), ""},
      {dir.file("there/set"), dir.file("there/set"), dir.file("there")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const RunResult run =
        runCommand({"sh", "-c", "trap '' XFSZ && ulimit -f 4 && exec \"$0\" \"$@\"", LUMIVO_IMPORT_BINARY, "-o", c.out, "-q"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("'" + c.out + "/mask.vtx': File too large"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(c.gone));
    if (!c.kept.empty()) {
      EXPECT_TRUE(std::filesystem::is_empty(c.kept));
    }
  }
}
