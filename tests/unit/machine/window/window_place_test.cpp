// The window's last place as its state file keeps it.
#include "machine/window/window_place.h"

#include <gtest/gtest.h>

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

}  // namespace
