// Golden frames: headless shots of the default object in each of the three styles,
// with bump mapping off and on, at two rotations, compared with the indexed PNGs in
// tests/golden/frames/ on their decoded pixel indices and palette, byte for byte.
// They change only on purpose (a change of the picture, the assets or a rule of the
// rasterizer, geometry or shading), rewritten with a reason in the commit:
//   LUMIVO_REGENERATE_GOLDEN=1 build/test/bin/e2e_golden_tests --gtest_filter='GoldenFrames*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_lumivo.h"

namespace {

const std::filesystem::path kGoldenDir = std::filesystem::path(LUMIVO_SOURCE_DIR) / "tests/golden/frames";

struct GoldenCase {
  const char* name;   // file name stem
  const char* keys;   // after the start: the style key and, with bump mapping, b
};

const GoldenCase kCases[] = {
    {"phong-plastic", "key p"}, {"phong-plastic-bump", "key p; key b"},
    {"metal", "key m"},         {"metal-bump", "key m; key b"},
    {"phong-texture", "key t"}, {"phong-texture-bump", "key t; key b"},
};

// Two rotations of the object, turning at its start speeds: seen nearly from the
// front 8 passes after the keys, and tilted 20 passes later.
const struct {
  const char* suffix;
  int frames;
} kRotations[] = {{"front", 8}, {"tilted", 20}};

bool regenerating() {
  const char* value = std::getenv("LUMIVO_REGENERATE_GOLDEN");
  return value && std::string(value) == "1";
}

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenFrames : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFrames, ShotsMatchTheGoldenImages) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  std::string script = std::string("frames 2; ") + c.keys;
  for (const auto& rotation : kRotations)
    script += "; frames " + std::to_string(rotation.frames) + "; shot " + dir.file(std::string(rotation.suffix) + ".png");
  const RunResult run = runLumivo({"--backend", "headless", "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<IndexedPng> shots;
  for (const auto& rotation : kRotations) {
    const std::string shot = dir.file(std::string(rotation.suffix) + ".png");
    const std::filesystem::path golden = kGoldenDir / (std::string(c.name) + "-" + rotation.suffix + ".png");
    SCOPED_TRACE(golden.string());
    shots.push_back(readIndexedPng(shot));
    if (regenerating()) {
      std::filesystem::create_directories(kGoldenDir);
      std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << "missing; make it with LUMIVO_REGENERATE_GOLDEN=1";
    const IndexedPng expected = readIndexedPng(golden.string());
    const IndexedPng& actual = shots.back();
    ASSERT_EQ(actual.width, 320);
    ASSERT_EQ(actual.height, 200);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.palette, expected.palette) << "the palette differs";
    int differing = 0, first = -1;
    for (size_t i = 0; i < actual.pixels.size() && i < expected.pixels.size(); ++i) {
      if (actual.pixels[i] == expected.pixels[i]) continue;
      if (first < 0) first = int(i);
      ++differing;
    }
    if (differing > 0 || actual.palette != expected.palette) {
      const std::filesystem::path kept =
          std::filesystem::temp_directory_path() / ("lumivo-golden-" + golden.filename().string());
      std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
      ADD_FAILURE() << differing << " pixels differ, the first at (" << first % 320 << ", " << first / 320
                    << "); the shot is kept as " << kept.string();
    }
  }
  // The object is really there and turns: the two rotations differ in many pixels.
  ASSERT_EQ(shots.size(), 2u);
  ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
  int turned = 0;
  for (size_t i = 0; i < shots[0].pixels.size(); ++i) turned += shots[0].pixels[i] != shots[1].pixels[i];
  EXPECT_GT(turned, 2000);
  if (regenerating()) GTEST_SKIP() << "rewrote the golden images of " << c.name;
}

INSTANTIATE_TEST_SUITE_P(DefaultObject, GoldenFrames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& tested) {
                           std::string name = tested.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
