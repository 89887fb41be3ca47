// The backends wrapped around the one that shows the screen pass every hook on, and the
// recorder takes the screen at the points where it can change for a person.
#include "machine/recording/recording_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "machine/headless/script_driver.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

class CountingBackend : public machine::Backend {
 public:
  void loopPass() override { ++loopPasses; }
  void waitForKey() override {
    ++keyWaits;
    machine::pushKey(' ');
  }
  void retraceBegan() override { ++retraces; }
  void screenHeld() override { ++holds; }
  void textPrinted() override { ++texts; }
  void finish(int status) override { finished = status; }
  int loopPasses = 0, keyWaits = 0, retraces = 0, holds = 0, texts = 0, finished = -1;
};

class WrappedBackendTest : public testing::Test {
 protected:
  void SetUp() override { machine::reset(); }
  void TearDown() override { machine::attach(nullptr, nullptr); }

  void callEveryHook(machine::Backend& top) {
    top.loopPass();
    top.waitForKey();
    top.retraceBegan();
    top.screenHeld();
    top.textPrinted();
    top.finish(3);
  }
  void expectEveryHookArrived() {
    EXPECT_EQ(shown.loopPasses, 1);
    EXPECT_EQ(shown.keyWaits, 1);
    EXPECT_EQ(shown.retraces, 1);
    EXPECT_EQ(shown.holds, 1);
    EXPECT_EQ(shown.texts, 1);
    EXPECT_EQ(shown.finished, 3);
  }

  machine::VirtualClock clock;
  CountingBackend shown;
  TempDir dir;
};

}  // namespace

TEST_F(WrappedBackendTest, TheRecorderPassesEveryHookOn) {
  machine::RecordingBackend recorder(shown);
  std::string error;
  ASSERT_TRUE(recorder.open(dir.file("r.gif"), 2, 0, machine::kRawCapture, error)) << error;
  machine::attach(&clock, &recorder);
  callEveryHook(recorder);
  expectEveryHookArrived();
}

TEST_F(WrappedBackendTest, TheScriptDriverPassesEveryHookOn) {
  machine::ScriptDriver driver(shown, {});
  machine::attach(&clock, &driver);
  callEveryHook(driver);
  expectEveryHookArrived();
}

TEST_F(WrappedBackendTest, TheScriptDriverQueuesItsKeysAndThenAQuit) {
  machine::ScriptDriver driver(shown, machine::parseScript("key m; frames 2; key b").commands);
  machine::attach(&clock, &driver);
  driver.start();
  EXPECT_EQ(machine::readKey(), 'm');
  driver.loopPass();
  EXPECT_EQ(machine::keysQueued(), 0u);
  driver.loopPass();
  EXPECT_EQ(machine::readKey(), 'b');
  driver.loopPass();
  EXPECT_EQ(machine::readKey(), 27);
  EXPECT_EQ(shown.loopPasses, 3);
}

TEST_F(WrappedBackendTest, TheRecorderTakesModeThirteenAndPausesInTextMode) {
  machine::RecordingBackend recorder(shown);
  const std::string path = dir.file("r.gif");
  std::string error;
  ASSERT_TRUE(recorder.open(path, 1, 0, machine::kRawCapture, error)) << error;
  machine::attach(&clock, &recorder);
  recorder.loopPass();  // text mode: nothing recorded
  machine::setVideoMode(0x13);
  machine::outPort(0x3C8, 1);
  for (uint8_t c : std::initializer_list<uint8_t>{63, 0, 0}) machine::outPort(0x3C9, c);
  machine::videoRam[5] = 1;
  clock.waitUntil(100000);
  recorder.loopPass();  // a red pixel from 0.1 s
  machine::videoRam[6] = 1;
  clock.waitUntil(300000);
  recorder.loopPass();  // two from 0.3 s
  clock.waitUntil(400000);
  machine::setVideoMode(0x03);  // the mode switch ends the picture at 0.4 s
  clock.waitUntil(900000);
  recorder.finish(0);
  const GifFrames frames = readGifFrames(path);
  ASSERT_EQ(frames.images.size(), 2u);
  EXPECT_EQ(frames.images[0].delay, 20);
  EXPECT_EQ(frames.images[1].delay, 10);
  EXPECT_EQ(frames.indices[1][5], 1);
  EXPECT_EQ(frames.indices[1][6], 1);
  EXPECT_EQ(frames.colours[1][6 * 3], 255);
}
