// F12's numbered files: the first free name in the directory.
#include "machine/window/screenshot_files.h"

#include <gtest/gtest.h>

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
