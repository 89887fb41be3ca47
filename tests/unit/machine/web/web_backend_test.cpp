// The web backend against a fake page: keys from the page, the script's space, the
// canvas's pictures and the end of the program.
#include "machine/web/web_backend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fake_page.h"
#include "machine/look/crt_glow.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

using fake_page::page;
using machine::web::PageTime;
using machine::web::WebBackend;
using machine::web::WebSettings;

namespace {

class WebBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { fake_page::resetPage(); }
  void TearDown() override {
    machine::attach(nullptr, nullptr);
    machine::setEchoToStandardOutput(true);
  }

  void start(WebBackend& backend) {
    machine::setEchoToStandardOutput(false);
    machine::attach(&backend.clock(), &backend);
    machine::reset();
  }
};

WebSettings keyboardSettings() { return {PageTime::Frames, true, true}; }
WebSettings scriptSettings() { return {PageTime::Virtual, true, false}; }

TEST_F(WebBackendTest, AWaitForAKeyLastsUntilThePageGivesOne) {
  WebBackend backend(keyboardSettings());
  start(backend);
  page().keysAtFrame = {{4, 0}, {4, 0x48}};  // an arrow key: 0, then its scan code
  EXPECT_EQ(machine::readKey(), 0);
  EXPECT_EQ(page().frames, 4u);
  EXPECT_EQ(machine::readKey(), 0x48);
  EXPECT_EQ(page().frames, 4u);
}

TEST_F(WebBackendTest, AScriptedRunDropsThePagesKeysAndAnswersAWaitWithASpace) {
  WebBackend backend(scriptSettings());
  start(backend);
  page().keys = {'q'};
  EXPECT_EQ(machine::readKey(), ' ');
  EXPECT_EQ(page().frames, 0u);
  EXPECT_FALSE(machine::keyWaiting());
  EXPECT_TRUE(page().keys.empty());
}

TEST_F(WebBackendTest, TheCanvasIsDrawnOnlyWhenTheScreenChanged) {
  WebBackend backend(keyboardSettings());
  start(backend);
  page().keysAtFrame = {{5, 'x'}};
  machine::readKey();
  EXPECT_EQ(page().pictures, 1u);  // five frames of the same text screen
  EXPECT_EQ(page().pictureWidth, 720);
  EXPECT_EQ(page().pictureHeight, 400);

  // One frame later, still within the first 8 refreshes in which the cursor is lit.
  machine::putText("A");
  page().keysAtFrame = {{page().frames + 1, 'y'}};
  machine::readKey();
  EXPECT_EQ(page().pictures, 2u);
  // The cursor's blink is a change: dark from the 8th refresh (114 ms) on.
  page().keysAtFrame = {{page().frames + 3, 'z'}};
  machine::readKey();
  EXPECT_EQ(page().pictures, 3u);
}

// A second's wait for a key sleeps but for the cursor's blink (8 times, each a picture) in
// text mode, and wholly in mode 13h, as does a second paused; the key ends each at once.
TEST_F(WebBackendTest, WaitingForAKeyOrPausedTheProgramWakesOnlyForTheCursorsBlink) {
  WebBackend backend(keyboardSettings());
  start(backend);
  page().keysAtFrame = {{60, 'x'}};
  machine::readKey();
  EXPECT_EQ(page().wakes, 9u);
  EXPECT_EQ(page().pictures, 9u) << "the first, and one for each blink";
  for (unsigned blink = 1; blink <= 8; ++blink) {
    const double at = double(machine::refreshStartMicros(blink * 8)) / 1000;
    EXPECT_GE(page().wakeMillis[blink - 1], at) << blink;
    EXPECT_LT(page().wakeMillis[blink - 1], at + 2) << blink;
  }
  EXPECT_NEAR(page().wakeMillis.back(), 1000.0, 1e-6) << "the key's frame";

  machine::setVideoMode(machine::kGraphicsMode);
  page().keysAtFrame = {{page().frames + 60, 'y'}};
  machine::readKey();
  EXPECT_EQ(page().wakes, 10u);
  page().keys = {0, 0x43};  // F9, and F9 again a second later
  page().keysAtFrame = {{page().frames + 60, 0}, {page().frames + 60, 0x43}};
  machine::keyWaiting();
  EXPECT_EQ(page().activities.back(), "running");
  EXPECT_EQ(page().wakes, 11u);
}

// The crt look chosen while the screen stands: the picture again, with its glow.
TEST_F(WebBackendTest, ALookThatTakesTheGlowChosenWhileTheProgramWaitsGetsIt) {
  WebBackend backend(keyboardSettings());
  start(backend);
  machine::setVideoMode(machine::kGraphicsMode);
  page().crtChosenAtFrame = 3;
  page().keysAtFrame = {{6, 'x'}};
  machine::readKey();
  EXPECT_EQ(page().wakes, 2u);
  EXPECT_EQ(page().pictures, 2u);
  EXPECT_EQ(page().glows, 1u);
}

TEST_F(WebBackendTest, ModeThirteenIsVideoMemoryThroughTheDacInTheCanvasByteOrder) {
  WebBackend backend(keyboardSettings());
  start(backend);
  machine::setVideoMode(machine::kGraphicsMode);
  machine::outPort(0x3C8, 7);
  for (const uint8_t component : {uint8_t{63}, uint8_t{32}, uint8_t{1}}) machine::outPort(0x3C9, component);
  machine::videoRam[321] = 7;
  page().keysAtFrame = {{page().frames + 1, 'x'}};
  machine::readKey();
  ASSERT_EQ(page().pictureWidth, 320);
  ASSERT_EQ(page().pictureHeight, 200);
  // Red, green, blue, alpha in memory: each 6-bit c as (c x 255 + 31) / 63.
  EXPECT_EQ(page().lastPicture[321], 0xFF000000u | 4u << 16 | 130u << 8 | 255u);
  EXPECT_EQ(page().lastPicture[0], 0xFF000000u);
}

TEST_F(WebBackendTest, ThePagesCrtLookGetsEachPicturesGlowAndTheSharpOneNone) {
  for (const bool crt : {false, true}) {
    fake_page::resetPage();
    page().showsCrt = crt;
    WebBackend backend(keyboardSettings());
    start(backend);
    machine::setVideoMode(machine::kGraphicsMode);
    machine::outPort(0x3C8, 7);
    for (const uint8_t component : {uint8_t{63}, uint8_t{63}, uint8_t{63}}) machine::outPort(0x3C9, component);
    machine::videoRam[100 * 320 + 160] = 7;  // one white pixel
    page().keysAtFrame = {{page().frames + 1, 'x'}};
    machine::readKey();
    ASSERT_EQ(page().pictureWidth, 320);
    EXPECT_EQ(page().glows, crt ? page().pictures : 0u);
    if (!crt) continue;
    machine::RgbPicture picture{320, 200, std::vector<uint32_t>(64000, 0)};
    picture.rgb[100 * 320 + 160] = 0xFFFFFF;
    const machine::RgbPicture glow = machine::crtGlow(picture);
    ASSERT_EQ(page().lastGlow.size(), glow.rgb.size());
    long wrong = 0;
    for (size_t i = 0; i < glow.rgb.size(); ++i) {
      const uint32_t p = glow.rgb[i];  // 0xRRGGBB; the canvas's order is red, green, blue, alpha in memory
      wrong += page().lastGlow[i] != (0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(page().lastGlow[100 * 320 + 162], 0xFF000000u) << "the glow reaches beside the pixel";
  }
}

TEST_F(WebBackendTest, PacedPassesTakeOneRefreshEachAndAreCounted) {
  WebBackend backend(scriptSettings());
  start(backend);
  for (int pass = 0; pass < 70; ++pass) machine::keyWaiting();
  EXPECT_EQ(backend.clock().nowMicros(), machine::refreshStartMicros(70));
  EXPECT_EQ(page().loopPasses, 70u);
}

// The page's status line follows the program: waiting for a key, running, paused (a
// step while paused stays paused), running again.
TEST_F(WebBackendTest, ThePageIsToldWhenTheProgramWaitsIsPausedAndRunsAgain) {
  using Activities = std::vector<std::string>;
  WebBackend backend(keyboardSettings());
  start(backend);
  page().keysAtFrame = {{3, 'x'}};
  EXPECT_EQ(machine::readKey(), 'x');
  EXPECT_EQ(page().activities, (Activities{"waiting", "running"}));
  machine::keyWaiting();
  EXPECT_EQ(page().activities, (Activities{"waiting", "running"})) << "a pass says nothing new";

  // F9, and two frames later F10: one pass, still paused; F9 two frames after that.
  page().keys = {0, 0x43};
  page().keysAtFrame = {{page().frames + 2, 0}, {page().frames + 2, 0x44}};
  machine::keyWaiting();
  EXPECT_EQ(page().activities, (Activities{"waiting", "running", "paused"}));
  page().keysAtFrame = {{page().frames + 2, 0}, {page().frames + 2, 0x43}};
  machine::keyWaiting();
  EXPECT_EQ(page().activities, (Activities{"waiting", "running", "paused", "running"}));

  // A key already queued is no wait.
  page().keys = {'y'};
  machine::keyWaiting();
  EXPECT_EQ(machine::readKey(), 'y');
  EXPECT_EQ(page().activities.size(), 4u);
}

// The Screenshot button, served while the program waits: the window's F12 picture, 4:3
// and indexed through the DAC; and once more at the end, for the button after it.
TEST_F(WebBackendTest, AScreenshotIsTheScreenAtFourThreeIndexedThroughTheDac) {
  WebBackend backend(keyboardSettings());
  start(backend);
  machine::setVideoMode(machine::kGraphicsMode);
  machine::outPort(0x3C8, 7);
  for (const uint8_t component : {uint8_t{63}, uint8_t{32}, uint8_t{1}}) machine::outPort(0x3C9, component);
  machine::videoRam[321] = 7;  // pixel 1, 1: output pixels 5..9, 6..11
  page().screenshotWanted = true;
  page().keysAtFrame = {{page().frames + 2, 'x'}};
  machine::readKey();
  ASSERT_EQ(page().screenshots.size(), 1u);
  const auto& shot = page().screenshots[0];
  EXPECT_EQ(shot.width, 1600);
  EXPECT_EQ(shot.height, 1200);
  EXPECT_EQ(shot.paletteSize, 256);
  EXPECT_EQ(shot.perUnitX, shot.perUnitY) << "square pixels once scaled";
  EXPECT_EQ(std::vector<uint8_t>(shot.palette.begin() + 21, shot.palette.begin() + 24), (std::vector<uint8_t>{255, 130, 4}));
  for (const auto& [x, y, index] : {std::tuple{5, 6, 7}, {9, 11, 7}, {4, 6, 0}, {10, 11, 0}, {5, 12, 0}})
    EXPECT_EQ(shot.pixels[size_t(y) * 1600 + size_t(x)], index) << x << ", " << y;

  machine::setVideoMode(machine::kTextMode);
  machine::finish(0);
  ASSERT_EQ(page().screenshots.size(), 2u);
  EXPECT_EQ(page().screenshots[1].width, 1440);
  EXPECT_EQ(page().screenshots[1].height, 1080);
  EXPECT_EQ(page().screenshots[1].paletteSize, 16);
}

TEST_F(WebBackendTest, TheEndShowsTheLastScreenAndTellsThePage) {
  WebBackend backend(keyboardSettings());
  start(backend);
  machine::putText("Runtime Stats:");
  machine::finish(3);
  EXPECT_EQ(page().state, "ended");
  EXPECT_EQ(page().status, 3);
  EXPECT_EQ(page().pictures, 1u);
}

// The page asks for a run on an imported set: the run in progress quits as with Esc, from
// the frame loop, a wait for a key or a pause, and its end is no end for the page.
TEST_F(WebBackendTest, ARestartRequestQuitsTheRunAsEscAndItsEndIsNoEnd) {
  WebBackend backend(keyboardSettings());
  start(backend);
  page().restartWanted = "/imported/1";
  machine::keyWaiting();  // a pass of the frame loop
  EXPECT_EQ(machine::readKey(), 27);
  EXPECT_FALSE(machine::keyWaiting()) << "one Esc for the run";
  machine::finish(0);
  EXPECT_EQ(page().state, "");
  EXPECT_EQ(backend.takeRestart(), std::optional<std::string>("/imported/1"));
  EXPECT_EQ(backend.takeRestart(), std::nullopt);
  machine::finish(0);
  EXPECT_EQ(page().state, "ended") << "the next run ends as any";
}

TEST_F(WebBackendTest, ARestartRequestAnswersAWaitForAKeyAndReleasesAPause) {
  WebBackend backend(keyboardSettings());
  start(backend);
  page().restartAtFrame = 3;
  page().restartAtFrameFolder = "/imported/2";
  EXPECT_EQ(machine::readKey(), ' ');
  EXPECT_EQ(page().frames, 3u);
  EXPECT_EQ(backend.takeRestart(), std::optional<std::string>("/imported/2"));

  page().keys = {0, 0x43};  // F9: paused until the request two frames later
  page().restartAtFrame = page().frames + 2;
  page().restartAtFrameFolder = "/imported/3";
  machine::keyWaiting();
  EXPECT_EQ(page().activities.back(), "running");
  EXPECT_EQ(machine::readKey(), 27);
  EXPECT_EQ(backend.takeRestart(), std::optional<std::string>("/imported/3"));
}

TEST_F(WebBackendTest, AfterTheEndTheBackendWaitsForARestartRequest) {
  WebBackend backend(keyboardSettings());
  start(backend);
  machine::finish(0);
  EXPECT_EQ(page().state, "ended");
  EXPECT_EQ(backend.takeRestart(), std::nullopt);  // as the host asks first
  // Long enough for the text cursor to blink: the last screen stays as it was shown.
  page().restartAtFrame = page().frames + 20;
  page().restartAtFrameFolder = "/imported/4";
  const unsigned frames = page().frames;
  const unsigned pictures = page().pictures;
  EXPECT_FALSE(page().restartAwaited);
  EXPECT_EQ(backend.awaitRestart(), "/imported/4");
  EXPECT_EQ(page().frames, frames + 20);
  EXPECT_EQ(page().pictures, pictures);
  EXPECT_EQ(page().restartAwaitedCalls, 1u);
  EXPECT_FALSE(page().restartAwaited) << "taken";
  page().state.clear();
  machine::finish(0);
  EXPECT_EQ(page().state, "ended") << "the new run ends as any";
}

TEST_F(WebBackendTest, AScriptedRunTakesNoRestartRequest) {
  WebBackend backend(scriptSettings());
  start(backend);
  page().restartWanted = "/imported/5";
  machine::keyWaiting();
  EXPECT_FALSE(machine::keyWaiting());
  EXPECT_EQ(backend.takeRestart(), std::nullopt);
  EXPECT_EQ(page().restartWanted, std::optional<std::string>("/imported/5")) << "left for nobody";
}

}  // namespace
