// The window's last place as its state file keeps it.
#include "machine/window/window_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_lumivo.h"

namespace {

using machine::window::parseWindowPlace;
using machine::window::WindowPlace;

TEST(WindowPlace, ReadsBackWhatItWrites) {
  for (const WindowPlace& place : {WindowPlace{40, 30, 700, 520, false}, WindowPlace{-1200, 0, 640, 480, true}}) {
    const std::string text = machine::window::formatWindowPlace(place);
    EXPECT_EQ(parseWindowPlace(text), place) << text;
  }
  EXPECT_EQ(machine::window::formatWindowPlace({40, 30, 700, 520, false}), "position 40 30\nsize 700 520\nfullscreen no\n");
}

TEST(WindowPlace, AnythingElseIsNoPlace) {
  for (const char* text : {"", "position 1 2\n", "position 1 2\nsize 3 4\n", "position 1 2\nsize 3 4\nfullscreen maybe\n",
                           "size 3 4\nposition 1 2\nfullscreen no\n", "position 1 2\nsize 0 4\nfullscreen no\n",
                           "position 1 2\nsize 3 -4\nfullscreen no\n", "position 99999 2\nsize 3 4\nfullscreen no\n",
                           "position 1 2\nsize 3 4\nfullscreen no\nmore\n", "position x 2\nsize 3 4\nfullscreen no\n"}) {
    EXPECT_EQ(parseWindowPlace(text), std::nullopt) << text;
  }
}

// Only a small regular file is read: a directory, a FIFO nobody writes or a link to an
// endless device give no place at once, never an exception, a wait or a growing buffer.
TEST(WindowPlace, OnlyASmallRegularFileIsRead) {
  TempDir dir;
  const std::string valid = "position 1 2\nsize 300 200\nfullscreen no\n";
  writeBytes(dir.file("saved"), std::vector<uint8_t>(valid.begin(), valid.end()));
  std::filesystem::create_symlink(dir.file("saved"), dir.file("link-to-saved"));
  std::string padded = valid + std::string(5000, ' ');
  writeBytes(dir.file("padded"), std::vector<uint8_t>(padded.begin(), padded.end()));
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
  const struct {
    const char* name;
    bool read;
  } cases[] = {{"saved", true}, {"link-to-saved", true}, {"padded", false}, {"folder", false},
               {"fifo", false}, {"zero", false},         {"missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WindowPlace> place = machine::window::readWindowPlace(dir.file(c.name));
    EXPECT_EQ(place.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(*place, (WindowPlace{1, 2, 300, 200, false}));
    }
  }
}

// The state is written beside its name and renamed into place: a link there is replaced,
// its target left alone.
TEST(WindowPlace, WritingReplacesALinkAtTheName) {
  TempDir dir;
  writeBytes(dir.file("target"), {'k', 'e', 'p', 't'});
  std::filesystem::create_symlink(dir.file("target"), dir.file("window"));
  machine::window::writeWindowPlace(dir.file("window"), {5, 6, 700, 500, true});
  EXPECT_EQ(readBytes(dir.file("target")), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("window")));
  EXPECT_EQ(machine::window::readWindowPlace(dir.file("window")), (WindowPlace{5, 6, 700, 500, true}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
