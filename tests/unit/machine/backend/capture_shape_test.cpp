// Captures at 4:3: the sizes asked for, every screen pixel a whole block of output
// pixels, and where F12's screenshots go.
#include "machine/backend/capture_shape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numeric>

#include "machine/backend/screen_image.h"
#include "machine/backend/screenshot_folder.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "support/run_lumivo.h"

namespace {

using machine::CaptureShape;

}  // namespace

TEST(CaptureShape, ParsesRaw43AndFourThreeSizesOnly) {
  std::string error;
  EXPECT_EQ(machine::parseCaptureShape("raw", error), machine::kRawCapture);
  EXPECT_EQ(machine::parseCaptureShape("4:3", error), machine::kFourThreeCapture);
  EXPECT_EQ(machine::parseCaptureShape("1280x960", error), (CaptureShape{false, 1280, 960}));
  EXPECT_EQ(machine::parseCaptureShape("320x240", error), (CaptureShape{false, 320, 240}));
  for (const char* bad : {"", "4:4", "1280x1024", "1280x960x", "160x120", "6404x4803", "x", "12800x9600", "-320x-240", "99999999999x99999999999", "1280 x960", "+1280x960", "0x0"}) {
    error.clear();
    EXPECT_FALSE(machine::parseCaptureShape(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(CaptureShape, SizesForTheGraphicsAndTheTextScreen) {
  const struct {
    CaptureShape shape;
    int sourceWidth, sourceHeight, width, height;
  } cases[] = {
      {machine::kRawCapture, 320, 200, 320, 200},          {machine::kRawCapture, 720, 400, 720, 400},
      {machine::kFourThreeCapture, 320, 200, 1600, 1200},  {machine::kFourThreeCapture, 720, 400, 1440, 1080},
      {{false, 1280, 960}, 320, 200, 1280, 960},            {{false, 1280, 960}, 720, 400, 1280, 960},
      {{false, 640, 480}, 720, 400, 720, 540},  // never fewer columns than the text has
  };
  for (const auto& c : cases) {
    const machine::PixelSize size = machine::captureSize(c.shape, c.sourceWidth, c.sourceHeight);
    EXPECT_EQ(size.width, c.width) << c.shape.width << " from " << c.sourceWidth;
    EXPECT_EQ(size.height, c.height) << c.shape.width << " from " << c.sourceWidth;
  }
}

TEST(CaptureShape, EverySourcePixelBecomesAWholeBlockRepeatedEvenly) {
  // A source where every pixel differs from its neighbours: each output run of one
  // value is one source pixel's block.
  std::vector<uint8_t> source(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) source[size_t(y) * 320 + x] = uint8_t((x + 2 * y) % 251);
  const struct {
    int width, height, minAcross, maxAcross, minDown, maxDown;
  } cases[] = {{1600, 1200, 5, 5, 6, 6}, {1280, 960, 4, 4, 4, 5}, {640, 480, 2, 2, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<uint8_t> out(size_t(c.width) * c.height);
    machine::scaleIndexed(source.data(), 320, 200, out.data(), c.width, c.height);
    std::map<int, int> widths, heights;  // run length -> count
    for (int x = 0, run = 1; x < c.width; ++x, ++run)
      if (x + 1 == c.width || out[size_t(x) + 1] != out[size_t(x)]) widths[std::exchange(run, 0)]++;
    for (int y = 0, run = 1; y < c.height; ++y, ++run)
      if (y + 1 == c.height || out[size_t(y + 1) * c.width] != out[size_t(y) * c.width]) heights[std::exchange(run, 0)]++;
    int columns = 0, rows = 0;
    for (const auto& [length, count] : widths) {
      EXPECT_GE(length, c.minAcross);
      EXPECT_LE(length, c.maxAcross);
      columns += count;
    }
    for (const auto& [length, count] : heights) {
      EXPECT_GE(length, c.minDown);
      EXPECT_LE(length, c.maxDown);
      rows += count;
    }
    EXPECT_EQ(columns, 320);
    EXPECT_EQ(rows, 200);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(out[size_t(y) * c.width + x], source[size_t(y * 200 / c.height) * 320 + x * 320 / c.width]) << x << "," << y;
  }
}

TEST(CaptureShape, TheTextScreenAt43KeepsEveryColumnAndItsText) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  for (const char* c = "   Average Frames Per Second - 540.000000\n"; *c; ++c) machine::putChar(*c);
  machine::setEchoToStandardOutput(true);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(machine::writeScreenshotAs(dir.file("raw.png"), machine::kRawCapture, error)) << error;
  ASSERT_TRUE(machine::writeScreenshotAs(dir.file("wide.png"), machine::kFourThreeCapture, error)) << error;
  const IndexedPng raw = readIndexedPng(dir.file("raw.png"));
  const IndexedPng wide = readIndexedPng(dir.file("wide.png"));
  ASSERT_EQ(wide.width, 1440);
  ASSERT_EQ(wide.height, 1080);
  EXPECT_EQ(wide.palette, raw.palette);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1440; ++x)
      ASSERT_EQ(wide.pixels[size_t(y) * 1440 + x], raw.pixels[size_t(y * 400 / 1080) * 720 + x / 2]) << x << "," << y;
  EXPECT_EQ(readBytes(dir.file("wide.txt")), readBytes(dir.file("raw.txt")));
}

TEST(ScreenshotFolder, ThePicturesFolderElseTheDataHomeNeverTheRoot) {
  TempDir dir;
  const std::string home = dir.file("home");
  std::filesystem::create_directories(home + "/Pictures");
  std::filesystem::create_directories(home + "/Bilder");
  std::filesystem::create_directories(home + "/config");
  {
    std::FILE* f = std::fopen((home + "/config/user-dirs.dirs").c_str(), "w");
    std::fputs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", f);
    std::fclose(f);
  }
  const std::string noHome = dir.file("bare");
  std::filesystem::create_directories(noHome);
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string folder;
  } cases[] = {
      {"the environment's pictures folder", {{"HOME", home}, {"XDG_PICTURES_DIR", home + "/Bilder"}}, home + "/Bilder"},
      {"user-dirs.dirs", {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}}, home + "/Bilder"},
      {"~/Pictures", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("none")}}, home + "/Pictures"},
      {"a pictures folder that is the home", {{"HOME", noHome}, {"XDG_PICTURES_DIR", noHome}},
       noHome + "/.local/share/lumivo/screenshots"},
      {"the data home", {{"HOME", noHome}, {"XDG_DATA_HOME", dir.file("data")}}, dir.file("data") + "/lumivo/screenshots"},
      {"no home", {}, (std::filesystem::temp_directory_path() / "lumivo-screenshots").string()},
      {"the root as home", {{"HOME", "/"}, {"XDG_PICTURES_DIR", "/"}},
       (std::filesystem::temp_directory_path() / "lumivo-screenshots").string()},
  };
  for (const auto& c : cases) {
    const auto folder = machine::defaultScreenshotFolder([&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(folder.string(), c.folder) << c.name;
  }
}

// The tour's recording, where nobody named one: the videos folder, else the pictures
// folder, else the data home's lumivo folder; never the current directory.
TEST(ScreenshotFolder, AnUnnamedRecordingGoesToTheVideosOrPicturesFolderElseTheDataHome) {
  TempDir dir;
  const std::string home = dir.file("home");
  for (const char* folder : {"/Videos", "/Filme", "/config"}) std::filesystem::create_directories(home + folder);
  {
    std::FILE* f = std::fopen((home + "/config/user-dirs.dirs").c_str(), "w");
    std::fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n", f);
    std::fclose(f);
  }
  const std::string picturesOnly = dir.file("pictures-only");
  std::filesystem::create_directories(picturesOnly + "/Pictures");
  const std::string bare = dir.file("bare");
  std::filesystem::create_directories(bare);
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string folder;
  } cases[] = {
      {"the environment's videos folder", {{"HOME", home}, {"XDG_VIDEOS_DIR", home + "/Filme"}}, home + "/Filme"},
      {"user-dirs.dirs", {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}}, home + "/Filme"},
      {"~/Videos", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("none")}}, home + "/Videos"},
      {"no videos folder: ~/Pictures", {{"HOME", picturesOnly}}, picturesOnly + "/Pictures"},
      {"the data home", {{"HOME", bare}, {"XDG_DATA_HOME", dir.file("data")}}, dir.file("data") + "/lumivo"},
      {"the home's data folder", {{"HOME", bare}}, bare + "/.local/share/lumivo"},
      {"no home", {}, (std::filesystem::temp_directory_path() / "lumivo").string()},
  };
  for (const auto& c : cases) {
    const auto folder = machine::defaultRecordingFolder([&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(folder.string(), c.folder) << c.name;
  }
}
