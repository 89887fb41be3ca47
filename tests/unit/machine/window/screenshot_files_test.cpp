// F12's numbered files: the first free name in the directory.
#include "machine/window/screenshot_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_lumivo.h"

using machine::window::nextScreenshotPath;

TEST(ScreenshotFiles, TheFirstFreeNumber) {
  TempDir dir;
  EXPECT_EQ(nextScreenshotPath(dir.path()), dir.path() / "lumivo-0001.png");
  writeBytes(dir.file("lumivo-0001.png"), {1});
  EXPECT_EQ(nextScreenshotPath(dir.path()), dir.path() / "lumivo-0002.png");
  writeBytes(dir.file("lumivo-0003.png"), {1});
  EXPECT_EQ(nextScreenshotPath(dir.path()), dir.path() / "lumivo-0002.png");
  writeBytes(dir.file("lumivo-0002.png"), {1});
  EXPECT_EQ(nextScreenshotPath(dir.path()), dir.path() / "lumivo-0004.png");
}

// A link in the folder, even one to nothing, takes its name: the picture never lands
// where a link points, and the numbers go on after it.
TEST(ScreenshotFiles, ALinkTakesItsNameAndIsNeverWrittenThrough) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("shots"));
  const std::filesystem::path shots = dir.path() / "shots";
  std::filesystem::create_symlink(dir.file("outside.png"), shots / "lumivo-0001.png");
  EXPECT_EQ(nextScreenshotPath(shots), shots / "lumivo-0002.png");
  // In text mode the .txt beside it is new too: a link there moves the shot on as well.
  std::filesystem::create_symlink(dir.file("outside.txt"), shots / "lumivo-0002.txt");
  std::filesystem::path path;
  std::FILE* png = nullptr;
  std::string error;
  ASSERT_TRUE(machine::window::createScreenshotFile(shots, true, path, png, error)) << error;
  EXPECT_EQ(path, shots / "lumivo-0003.png");
  ASSERT_NE(png, nullptr);
  std::fclose(png);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(shots / "lumivo-0003.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("outside.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("outside.txt")));
  EXPECT_FALSE(std::filesystem::exists(shots / "lumivo-0002.png")) << "no picture where its text could not go";
}
