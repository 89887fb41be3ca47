// What a person sees of the machine: the text printed in mode 13h over the picture
// until the next mode set, the host's panel, pause and step.
#include "machine/backend/seen_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/backend/pause_control.h"
#include "machine/backend/screen_image.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/pc_hardware.h"
#include "machine/pc/program_services.h"

namespace {

class SeenScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(nullptr, nullptr);
    machine::reset();
    machine::setEchoToStandardOutput(false);
  }
  void TearDown() override { machine::setEchoToStandardOutput(true); }
  static void print(const char* text) {
    for (const char* c = text; *c; ++c) machine::putChar(*c);
  }
};

std::vector<uint32_t> textLayer(bool overPicture, bool cursorLit) {
  std::vector<uint32_t> argb(size_t(machine::kTextPixelWidth) * machine::kTextPixelHeight);
  machine::renderTextLayer(argb.data(), overPicture, cursorLit);
  return argb;
}

uint32_t at(const std::vector<uint32_t>& argb, int x, int y) { return argb[size_t(y) * machine::kTextPixelWidth + x]; }

}  // namespace

TEST_F(SeenScreenTest, TextPrintedInMode13hIsShownOverThePictureUntilTheNextModeSet) {
  print("banner");
  machine::setVideoMode(machine::kGraphicsMode);
  EXPECT_FALSE(machine::seenScreen(0).text) << "the picture alone after the mode set";
  EXPECT_TRUE(machine::seenScreen(0).picture);
  EXPECT_EQ(machine::textScreenLines().find("banner"), std::string::npos) << "the mode set cleared the text";

  print("\ninitialization failed.");
  const machine::SeenScreen seen = machine::seenScreen(0);
  EXPECT_TRUE(seen.picture);
  EXPECT_TRUE(seen.text);
  EXPECT_EQ(machine::textScreenLines().substr(0, 24), "\ninitialization failed.\n");
  // The shot still holds the true video memory.
  EXPECT_EQ(machine::captureScreen().width, 320);

  machine::setVideoMode(machine::kGraphicsMode);
  EXPECT_FALSE(machine::seenScreen(0).text);
  print("x");
  machine::setVideoMode(machine::kTextMode);
  EXPECT_FALSE(machine::textOverPicture());
  EXPECT_FALSE(machine::seenScreen(0).picture);
  EXPECT_TRUE(machine::seenScreen(0).text);
}

TEST_F(SeenScreenTest, OverThePictureEachRowCoversItUpToItsLastCharacter) {
  machine::setVideoMode(machine::kGraphicsMode);
  print("\n   ab  c\n");
  EXPECT_FALSE(machine::textCellCovers(0, 0)) << "an empty row";
  EXPECT_TRUE(machine::textCellCovers(1, 0));
  EXPECT_TRUE(machine::textCellCovers(1, 7));
  EXPECT_FALSE(machine::textCellCovers(1, 8));
  const std::vector<uint32_t> over = textLayer(true, false);
  EXPECT_EQ(at(over, 4, 4), 0u) << "transparent where nothing was printed";
  EXPECT_EQ(at(over, 6 * 9 + 4, 16 + 4) >> 24, 0xFFu) << "opaque within the printed run";
  EXPECT_EQ(at(over, 6 * 9 + 4, 16 + 4) & 0xFFFFFF, 0u) << "black behind the characters";
  EXPECT_EQ(at(over, 8 * 9 + 4, 16 + 4), 0u) << "transparent after the row's last character";
  bool lit = false;
  for (int y = 16; y < 32; ++y)
    for (int x = 27; x < 36; ++x) lit = lit || (at(over, x, y) & 0xFFFFFF) == 0xAAAAAA;
  EXPECT_TRUE(lit) << "the 'a' is drawn in light grey, whatever the DAC holds";
}

TEST_F(SeenScreenTest, TheCursorBlinksAtTheTextCursorAndIsNotInTheShot) {
  print("Press a key");
  const int x = 11 * 9 + 3;
  EXPECT_EQ(at(textLayer(false, true), x, 15) & 0xFFFFFF, 0xAAAAAAu);
  EXPECT_EQ(at(textLayer(false, false), x, 15) & 0xFFFFFF, 0u);
  EXPECT_EQ(machine::captureScreen().pixels[size_t(15) * machine::kTextPixelWidth + x], 0) << "shots show no cursor";
  // Lit for 8 refreshes of 70 Hz, then dark for 8.
  EXPECT_TRUE(machine::cursorLitAt(machine::refreshStartMicros(7)));
  EXPECT_FALSE(machine::cursorLitAt(machine::refreshStartMicros(8)));
  EXPECT_FALSE(machine::cursorLitAt(machine::refreshStartMicros(15)));
  EXPECT_TRUE(machine::cursorLitAt(machine::refreshStartMicros(16)));
  // The next blink: the first microsecond at which the cursor is no longer as it was.
  for (const uint64_t micros : {uint64_t(0), machine::refreshStartMicros(7), machine::refreshStartMicros(8) - 1,
                                machine::refreshStartMicros(8), machine::refreshStartMicros(123) + 5}) {
    const uint64_t blink = machine::nextCursorBlink(micros);
    EXPECT_GT(blink, micros);
    EXPECT_NE(machine::cursorLitAt(blink), machine::cursorLitAt(micros)) << micros;
    EXPECT_EQ(machine::cursorLitAt(blink - 1), machine::cursorLitAt(micros)) << micros;
  }
}

TEST_F(SeenScreenTest, PauseHoldsEveryPassAndAStepLetsExactlyOneGo) {
  machine::PauseControl pause;
  EXPECT_FALSE(pause.holds());
  pause.press(machine::HostKey::Pause);
  EXPECT_TRUE(pause.holds());
  EXPECT_TRUE(pause.holds());
  pause.press(machine::HostKey::Step);
  EXPECT_FALSE(pause.holds()) << "one pass goes";
  EXPECT_TRUE(pause.holds()) << "and the next waits again";
  pause.press(machine::HostKey::Step);
  pause.press(machine::HostKey::Pause);
  EXPECT_FALSE(pause.holds()) << "resumed";
  EXPECT_FALSE(pause.holds());
  pause.press(machine::HostKey::Step);
  EXPECT_TRUE(pause.holds()) << "a step while running pauses after the pass it came in";
  pause.press(machine::HostKey::Pause);
}

// The slow motion holds the run while it is on; it ends as the run stood before, and a
// pause key ends it and runs on. The host hears of every change.
TEST_F(SeenScreenTest, SlowMotionHoldsTheRunAndEndsAsTheRunWasBefore) {
  machine::HostView& view = machine::hostView();
  const struct {
    bool pausedBefore;
    machine::HostKey ending;
    bool holdsAfter;
  } cases[] = {{false, machine::HostKey::SlowMotion, false},
               {true, machine::HostKey::SlowMotion, true},
               {false, machine::HostKey::Pause, false},
               {true, machine::HostKey::Pause, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "paused before " << c.pausedBefore << ", ended by " << int(c.ending));
    machine::PauseControl pause;
    if (c.pausedBefore) pause.press(machine::HostKey::Pause);
    view.slowMotionChanged = false;
    pause.press(machine::HostKey::SlowMotion);
    EXPECT_TRUE(view.slowMotion);
    EXPECT_TRUE(view.slowMotionChanged);
    EXPECT_TRUE(view.remakeWanted());
    EXPECT_TRUE(pause.holds());
    EXPECT_TRUE(pause.holds());
    view.slowMotionChanged = false;
    pause.press(c.ending);
    EXPECT_FALSE(view.slowMotion);
    EXPECT_TRUE(view.slowMotionChanged);
    EXPECT_EQ(pause.holds(), c.holdsAfter);
    view.slowMotionChanged = false;
  }
  EXPECT_FALSE(view.remakeWanted());
}

TEST_F(SeenScreenTest, ThePanelShowsPausedTheStatusAndTheKeysWhileShown) {
  machine::PauseControl pause;
  machine::setHostPanelStatus({"style metal"});
  machine::setHostPanelKeys({"q quit"});
  EXPECT_TRUE(machine::hostPanelLines().empty()) << "hidden until F1";
  pause.press(machine::HostKey::Help);
  EXPECT_EQ(machine::hostPanelLines(), (std::vector<std::string>{"style metal", "", "q quit"}));
  const uint64_t before = machine::hostPanel().version;
  pause.press(machine::HostKey::Pause);
  EXPECT_NE(machine::hostPanel().version, before) << "a shown panel is drawn again";
  EXPECT_EQ(machine::hostPanelLines().front(), "paused");
  EXPECT_EQ(machine::seenScreen(0).panel.front(), "paused");
  const machine::PanelImage image = machine::renderPanel(machine::hostPanelLines());
  EXPECT_EQ(image.width, (11 + 2) * 8);
  EXPECT_EQ(image.height, (4 + 2) * 16);
  pause.press(machine::HostKey::Pause);
  pause.press(machine::HostKey::Help);
  EXPECT_TRUE(machine::hostPanelLines().empty());
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF1), machine::HostKey::Help);
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF9), machine::HostKey::Pause);
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF10), machine::HostKey::Step);
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF2), machine::HostKey::None) << "the page's F2 is the demo's";
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF2, true), machine::HostKey::NextView);
  EXPECT_EQ(machine::hostKeyForScanCode(machine::scan::kF3, true), machine::HostKey::None) << "F3..F8 stay the demo's";
}

TEST_F(SeenScreenTest, OnePictureOfWhatIsSeenForThePage) {
  machine::setVideoMode(machine::kGraphicsMode);
  std::memset(machine::videoRam, 1, 64000);
  machine::outPort(0x3C8, 1);
  for (int c = 0; c < 3; ++c) machine::outPort(0x3C9, 63);  // the picture is white
  const machine::SeenImage picture = machine::composeSeenImage(machine::seenScreen(0));
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  EXPECT_EQ(picture.argb[0], 0xFFFFFFFFu);

  print("\nfailed");
  const machine::SeenImage over = machine::composeSeenImage(machine::seenScreen(0));
  ASSERT_EQ(over.width, 960);
  ASSERT_EQ(over.height, 600);
  auto at = [&](int x, int y) { return over.argb[size_t(y) * 960 + x]; };
  EXPECT_EQ(at(900, 500), 0xFFFFFFFFu) << "the picture where nothing was printed";
  EXPECT_EQ(at(900, 30), 0xFFFFFFFFu) << "and after the row's last character";
  // Row 1 (canvas rows 24..47), "failed" in columns 0..5 (canvas 0..71): black and grey only.
  long grey = 0;
  for (int y = 24; y < 48; ++y)
    for (int x = 0; x < 72; ++x) {
      const uint32_t p = at(x, y);
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFAAAAAAu) << x << "," << y << " " << std::hex << p;
      grey += p == 0xFFAAAAAAu;
    }
  EXPECT_GT(grey, 100) << "the characters are drawn";
}
