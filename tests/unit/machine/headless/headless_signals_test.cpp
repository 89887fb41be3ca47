// The headless backend answers SIGINT, SIGTERM and SIGHUP as the window answers Ctrl+C:
// before the picture is up the program ends at once; once it is (the fade-in, the frame
// loop) the first signal is an Esc for the loop and a second ends the program at once;
// every end completes the recording.
#include <gtest/gtest.h>
#include <signal.h>

#include "machine/headless/headless_backend.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "machine/recording/recording_backend.h"
#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

const testing::ExitedWithCode endsWithStatus0(0);

}  // namespace

TEST(HeadlessSignalsDeathTest, BeforeTheLoopASignalEndsAtOnceWithACompleteRecording) {
  TempDir dir;
  const std::string path = dir.file("run.gif");
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          machine::VirtualClock clock;
          machine::HeadlessBackend headless(false);
          machine::RecordingBackend recorder(headless);
          std::string error;
          if (!recorder.open(path, 2, 0, machine::kRawCapture, error)) std::exit(4);
          machine::attach(&clock, &recorder);
          machine::reset();  // text mode: the banner, the initialisation
          raise(number);
          machine::delayMs(10);  // the program holds the screen: the backend looks
          std::exit(3);
        },
        endsWithStatus0, "recorded 1 images");
    EXPECT_EQ(readGifFrames(path).images.size(), 1u) << strsignal(number);
  }
}

// Mode 13h is set for the first frame and the fade-in: the object is on the screen, so a
// signal there is a quit the loop reads in its first pass, through the statistics.
TEST(HeadlessSignalsDeathTest, OnceThePictureIsUpASignalBeforeTheLoopIsAnEscForItsFirstPass) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          machine::VirtualClock clock;
          machine::HeadlessBackend headless(false);
          machine::attach(&clock, &headless);
          machine::reset();
          machine::setVideoMode(0x13);
          raise(number);
          machine::delayMs(10);  // the fade-in holds the screen: the backend looks, and goes on
          if (machine::keyWaiting() && machine::readKey() == 27) std::exit(3);  // the loop's first poll
          std::exit(4);
        },
        testing::ExitedWithCode(3), "")
        << strsignal(number);
  }
}

TEST(HeadlessSignalsDeathTest, InTheLoopTheFirstSignalIsAnEscAndASecondEndsAtOnce) {
  // One signal, then another after the loop read its Esc.
  EXPECT_EXIT(
      {
        machine::HeadlessBackend headless(false);
        machine::attach(nullptr, &headless);
        machine::reset();
        headless.loopPass();
        raise(SIGTERM);
        machine::delayMs(10);  // inside the loop a signal does not end the program at once
        // The loop's next poll finds the Esc.
        if (!machine::keyWaiting() || machine::readKey() != 27 || machine::keyWaiting()) std::exit(4);
        raise(SIGHUP);
        machine::delayMs(10);
        std::exit(3);
      },
      endsWithStatus0, "");
  // Two signals before the backend looks are two requests.
  EXPECT_EXIT(
      {
        machine::HeadlessBackend headless(false);
        machine::attach(nullptr, &headless);
        machine::reset();
        headless.loopPass();
        raise(SIGINT);
        raise(SIGINT);
        headless.loopPass();
        std::exit(3);
      },
      endsWithStatus0, "");
}
