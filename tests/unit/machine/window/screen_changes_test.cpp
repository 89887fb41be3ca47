// The texture is uploaded only when video memory, the text cells or the DAC changed.
#include "machine/window/screen_changes.h"

#include <gtest/gtest.h>

#include <memory>

#include "machine/pc/backend_interface.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

namespace {

class ScreenChangesTest : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(&clock, nullptr);
    machine::reset();
  }
  void TearDown() override { machine::attach(nullptr, nullptr); }
  machine::VirtualClock clock;
  std::unique_ptr<machine::window::ScreenChanges> changes = std::make_unique<machine::window::ScreenChanges>();
};

}  // namespace

TEST_F(ScreenChangesTest, TheFirstLookIsAChangeAndASecondIsNot) {
  EXPECT_TRUE(changes->takeChange());
  EXPECT_FALSE(changes->takeChange());
}

TEST_F(ScreenChangesTest, TextCellsAndTheDacInTextMode) {
  changes->takeChange();
  machine::putChar('x');
  EXPECT_TRUE(changes->takeChange());
  EXPECT_FALSE(changes->takeChange());
  machine::outPort(0x3C8, 7);
  machine::outPort(0x3C9, 10);
  EXPECT_TRUE(changes->takeChange());
  // Video memory is not shown in text mode.
  machine::videoRam[100] ^= 1;
  EXPECT_FALSE(changes->takeChange());
}

TEST_F(ScreenChangesTest, VideoMemoryAndTheDacInMode13h) {
  machine::setVideoMode(0x13);
  EXPECT_TRUE(changes->takeChange());
  EXPECT_FALSE(changes->takeChange());
  machine::videoRam[63999] = 5;
  EXPECT_TRUE(changes->takeChange());
  EXPECT_FALSE(changes->takeChange());
  // The same byte written again changes nothing; bytes past the screen are never shown.
  machine::videoRam[63999] = 5;
  machine::videoRam[64000] = 9;
  EXPECT_FALSE(changes->takeChange());
  machine::outPort(0x3C8, 0);
  machine::outPort(0x3C9, 63);
  EXPECT_TRUE(changes->takeChange());
}

TEST_F(ScreenChangesTest, AModeChangeIsAChange) {
  changes->takeChange();
  machine::setVideoMode(0x13);
  EXPECT_TRUE(changes->takeChange());
  machine::setVideoMode(0x03);
  EXPECT_TRUE(changes->takeChange());
}
