// How the window and terminal backends answer Ctrl+C and closing the window.
#include "machine/backend/quit_protocol.h"

#include <gtest/gtest.h>

#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

namespace {

using machine::QuitRequest;

// A mode set tells the backend that the screen is held; nothing else is asked of it here.
class QuietBackend : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
};

class QuitProtocolTest : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(&clock, &backend);
    machine::reset();
  }
  void TearDown() override { machine::attach(nullptr, nullptr); }
  void aPassOfTheLoop() {
    quit.loopPassBegins();
    quit.loopPassEnds();
  }
  // A wait of an hour: skipped, it serves once and returns; else the second serve cuts it short.
  bool waitsAreSkipped() {
    serves = 0;
    const uint64_t start = clock.nowMicros();
    clock.waitUntil(start + 3600000000ULL);
    return serves == 1 && clock.nowMicros() >= start + 3600000000ULL;
  }
  uint64_t serve() {
    if (++serves > 1) clock.skipWaits();
    return clock.nowMicros() + 1000;
  }
  int serves = 0;
  QuietBackend backend;
  machine::ServingClock clock{[this] { return serve(); }};
  machine::QuitProtocol quit{clock};
};

const testing::ExitedWithCode endsWithStatus0(0);
// Checks that end nothing run in a child that then exits with 3 of its own, so that
// a wrong end of the program (with status 0) cannot pass for a test that passed.
const testing::ExitedWithCode endsNothing(3);

}  // namespace

TEST_F(QuitProtocolTest, WithoutARequestNothingEnds) {
  EXPECT_EXIT(
      {
        quit.endIfRequestedBeforeTheLoop();
        quit.endIfRequested();
        aPassOfTheLoop();
        quit.endIfRequestedBeforeTheLoop();
        quit.endIfRequested();
        std::exit(machine::keysQueued() == 0 && !quit.requested() ? 3 : 4);
      },
      endsNothing, "");
}

TEST_F(QuitProtocolTest, BeforeTheLoopEitherRequestEndsTheProgramAtOnce) {
  for (QuitRequest request : {QuitRequest::Interrupt, QuitRequest::CloseWindow}) {
    EXPECT_EXIT(
        {
          quit.request(request);
          quit.endIfRequestedBeforeTheLoop();
          std::exit(3);
        },
        endsWithStatus0, "");
  }
}

TEST_F(QuitProtocolTest, InTheLoopARequestIsOneEscAndTheWaitsAreSkipped) {
  aPassOfTheLoop();
  quit.loopPassBegins();
  quit.request(QuitRequest::CloseWindow);
  EXPECT_EXIT(
      {
        quit.endIfRequestedBeforeTheLoop();  // the loop has run
        quit.request(QuitRequest::CloseWindow);  // closing again only repeats the request
        std::exit(3);
      },
      endsNothing, "");
  EXPECT_EQ(machine::keysQueued(), 0u) << "the Esc comes at the end of the pass";
  quit.loopPassEnds();
  ASSERT_EQ(machine::keysQueued(), 1u);
  EXPECT_EQ(machine::readKey(), 27);
  aPassOfTheLoop();
  EXPECT_EQ(machine::keysQueued(), 0u) << "one Esc per run";
  EXPECT_TRUE(waitsAreSkipped());
}

// Mode 13h is set for the first frame and the fade-in: the object is on the screen, so a
// quit there ends the run as one in the loop does, through the statistics.
TEST_F(QuitProtocolTest, OnceThePictureIsUpARequestBeforeTheLoopIsAnEscForItsFirstPass) {
  for (QuitRequest request : {QuitRequest::Interrupt, QuitRequest::CloseWindow}) {
    machine::reset();
    quit.restart();
    clock.watchWaits();
    machine::setVideoMode(machine::kGraphicsMode);
    quit.request(request);
    EXPECT_EXIT(
        {
          quit.endIfRequestedBeforeTheLoop();
          std::exit(3);
        },
        endsNothing, "");
    EXPECT_TRUE(waitsAreSkipped()) << "the rest of the fade-in takes no time";
    EXPECT_EQ(machine::keysQueued(), 0u);
    aPassOfTheLoop();
    ASSERT_EQ(machine::keysQueued(), 1u);
    EXPECT_EQ(machine::readKey(), 27);
  }
  // In text mode before any loop (the banner, the initialisation's dots) it ends the run at once.
  machine::reset();
  quit.restart();
  quit.request(QuitRequest::CloseWindow);
  EXPECT_EXIT(
      {
        quit.endIfRequestedBeforeTheLoop();
        std::exit(3);
      },
      endsWithStatus0, "");
}

TEST_F(QuitProtocolTest, ASecondInterruptEndsTheProgramAtOnceWherever) {
  EXPECT_EXIT(
      {
        aPassOfTheLoop();
        quit.request(QuitRequest::CloseWindow);
        quit.request(QuitRequest::Interrupt);
        std::exit(3);
      },
      endsWithStatus0, "");
  EXPECT_EXIT(
      {
        quit.request(QuitRequest::Interrupt);
        quit.request(QuitRequest::Interrupt);
        std::exit(3);
      },
      endsWithStatus0, "");
}

TEST_F(QuitProtocolTest, AWaitForAKeyAfterARequestEndsTheProgramAtOnce) {
  EXPECT_EXIT(
      {
        aPassOfTheLoop();
        quit.request(QuitRequest::CloseWindow);
        quit.endIfRequested();
        std::exit(3);
      },
      endsWithStatus0, "");
}
