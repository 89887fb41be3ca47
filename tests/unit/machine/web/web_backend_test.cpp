// The web backend against a fake page: keys from the page, the script's space, the
// canvas's pictures and the end of the program.
#include "machine/web/web_backend.h"

#include <gtest/gtest.h>

#include "fake_page.h"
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

TEST_F(WebBackendTest, PacedPassesTakeOneRefreshEachAndAreCounted) {
  WebBackend backend(scriptSettings());
  start(backend);
  for (int pass = 0; pass < 70; ++pass) machine::keyWaiting();
  EXPECT_EQ(backend.clock().nowMicros(), machine::refreshStartMicros(70));
  EXPECT_EQ(page().loopPasses, 70u);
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

}  // namespace
