// The terminal backend in a real terminal (tmux_session.h).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>

#include "support/gif_frames.h"
#include "support/processes.h"
#include "support/run_lumivo.h"
#include "tmux_session.h"

namespace {

// Whether the picture in the pane is in the metal style's palette: every colour a
// grey and one of them bright. The fade-in before the frame loop is in phong plastic,
// so a pane in metal shows that the loop has run and taken the key that selects it.
bool inMetalColours(const std::string& pane) {
  if (pane.find(kHalfBlock) == std::string::npos) return false;
  static const std::regex colour("[34]8;2;([0-9]+);([0-9]+);([0-9]+)m");
  bool bright = false;
  for (std::sregex_iterator it(pane.begin(), pane.end(), colour), end; it != end; ++it) {
    const int red = std::stoi((*it)[1]), green = std::stoi((*it)[2]), blue = std::stoi((*it)[3]);
    if (red != green || green != blue) return false;
    bright = bright || red >= 128;
  }
  return bright;
}

}  // namespace

TEST(TerminalRun, DrawsTheBannerAndTheObjectTakesKeysAndRestoresTheTerminal) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session("--backend terminal");
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.shows("   Press a key to start demo"));
  EXPECT_TRUE(session.shows("'q' or 'esc' to quit."));
  session.keys({"x"});
  // Mode 13h is drawn in half blocks, two pixels a cell.
  ASSERT_TRUE(session.shows(kHalfBlock)) << session.pane();
  session.keys({"t"});
  session.keys({"q"});
  ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
  const std::string pane = session.pane();
  EXPECT_NE(pane.find("      Vertices in Object        - 904"), std::string::npos) << pane;
  EXPECT_NE(pane.find("      Average Frames Per Second - "), std::string::npos);
  EXPECT_EQ(pane.find(kHalfBlock), std::string::npos) << "the picture is gone with the alternate screen";
  EXPECT_TRUE(session.shows("ECHO=on")) << "the terminal echoes again";
}

TEST(TerminalRun, CtrlCQuitsTheLoopAsEscAndEndsAtOnceElsewhere) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  {
    TmuxSession session("--backend terminal");
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    session.keys({"C-c"});
    ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
    EXPECT_EQ(session.pane().find("Runtime Stats:"), std::string::npos);
    EXPECT_TRUE(session.shows("ECHO=on")) << session.pane();
  }
  {
    TmuxSession session("--backend terminal");
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    session.keys({"x"});
    ASSERT_TRUE(session.shows(kHalfBlock));
    // The m is taken only by the loop: once the picture is in its colours, the loop runs.
    session.keys({"m"});
    ASSERT_TRUE(eventually([&] { return inMetalColours(session.paneWithColours()); }, 60000, 100)) << session.pane();
    session.keys({"C-c"});
    ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
    EXPECT_NE(session.pane().find("Runtime Stats:"), std::string::npos);
  }
}

TEST(TerminalRun, AFailureInMode13hIsShownOverThePictureAndTheShellPromptStartsALine) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* missing;
    std::vector<std::string> keysInTheLoop;
  } cases[] = {{"zolte.raw", {}}, {"refmap.raw", {"m"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    TempDir data;
    copyDefaultAssets(data.path(), {c.missing});
    TmuxSession session("--backend terminal --data " + data.path().string());
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    session.keys({"x"});
    ASSERT_TRUE(session.shows(kHalfBlock)) << session.pane();
    if (!c.keysInTheLoop.empty()) {
      // The style key is taken only by the frame loop: it waits for the picture in colour.
      ASSERT_TRUE(eventually([&] { return session.paneWithColours().find("8;2;0;0;0m") != std::string::npos &&
                                          std::regex_search(session.paneWithColours(), std::regex("8;2;[1-9][0-9]*;")); },
                             30000, 100));
      session.keys(c.keysInTheLoop);
    }
    // While the program waits for the key, the message stands over the picture.
    ASSERT_TRUE(session.shows("initialization failed. press a key to quit...")) << session.pane();
    const std::string pane = session.pane();
    EXPECT_NE(pane.find(std::string("   *** can't open '") + c.missing + "'"), std::string::npos) << pane;
    EXPECT_NE(pane.find(kHalfBlock), std::string::npos) << "the picture is still there around the text";
    EXPECT_EQ(pane.find("EXIT="), std::string::npos);
    session.keys({"Enter"});
    ASSERT_TRUE(session.shows("EXIT=1")) << session.pane();
    EXPECT_NE(session.pane().find("initialization failed. press a key to quit...\nEXIT=1"), std::string::npos)
        << session.pane();
  }
}

TEST(TerminalRun, F1ShowsThePanelAndF9PausesTheRun) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session("--backend terminal");
  ASSERT_TRUE(session.shows("   Press a key to start demo"));
  session.keys({"x"});
  ASSERT_TRUE(session.shows(kHalfBlock)) << session.pane();
  session.keys({"F1"});
  ASSERT_TRUE(session.shows("F1    this panel on / off")) << session.pane();
  EXPECT_TRUE(session.shows("style phong plastic, bump mapping off, filled polygons")) << session.pane();
  EXPECT_TRUE(session.shows("distance 200, rotation speed x 3, y -2")) << session.pane();
  EXPECT_TRUE(session.shows("frame rate ")) << session.pane();
  EXPECT_EQ(session.pane().find("F11"), std::string::npos) << "the window's own keys are not listed";
  EXPECT_TRUE(session.shows("F9    pause / resume")) << session.pane();
  EXPECT_EQ(session.pane().find("Pause)"), std::string::npos) << "a terminal has no Pause key";
  session.keys({"b", "a"});
  EXPECT_TRUE(session.shows("bump mapping on")) << session.pane();
  EXPECT_TRUE(session.shows("distance 210")) << session.pane();
  session.keys({"F9"});
  EXPECT_TRUE(session.shows("paused")) << session.pane();
  session.keys({"F1"});
  ASSERT_TRUE(eventually([&] { return session.pane().find("this panel") == std::string::npos; }, 10000, 100))
      << session.pane();
  EXPECT_EQ(session.pane().find("paused"), std::string::npos);
  session.keys({"F9"});
  session.keys({"q"});
  ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
  EXPECT_NE(session.pane().find("Average Frames Per Second"), std::string::npos);
}

// A hang-up (the terminal window closed, the SSH link lost) or SIGTERM: in the loop the
// program quits as Esc would, before it at once; either way the terminal is restored
// and the recording is complete.
TEST(TerminalRun, SignalsQuitRestoreTheTerminalAndCompleteTheRecording) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string gif = dir.file("run.gif");
  {
    TmuxSession session("--backend terminal --record " + gif);
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    session.keys({"x"});
    session.keys({"m"});
    ASSERT_TRUE(eventually([&] { return inMetalColours(session.paneWithColours()); }, 60000, 100)) << session.pane();
    const pid_t pid = session.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
    EXPECT_NE(session.pane().find("Runtime Stats:"), std::string::npos);
    EXPECT_EQ(session.pane().find(kHalfBlock), std::string::npos) << "the alternate screen is left";
    EXPECT_TRUE(session.shows("ECHO=on")) << session.pane();
    EXPECT_GT(readGifFrames(gif).images.size(), 1u);
  }
  {
    TmuxSession session("--backend terminal --record " + gif);
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    const pid_t pid = session.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
    EXPECT_EQ(session.pane().find("Runtime Stats:"), std::string::npos);
    EXPECT_TRUE(session.shows("ECHO=on")) << session.pane();
    EXPECT_EQ(readGifFrames(gif).images.size(), 1u) << "nothing but the text screen was shown";
  }
  {
    const std::string closed = dir.file("closed.gif");
    TmuxSession session("--backend terminal --record " + closed);
    ASSERT_TRUE(session.shows("   Press a key to start demo"));
    session.keys({"x"});
    ASSERT_TRUE(session.shows(kHalfBlock));
    session.hangUp();
    // The recording takes its name only once complete.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(closed); }, 60000));
    EXPECT_GE(readGifFrames(closed).images.size(), 1u);
  }
}

TEST(TerminalRun, NeedsATerminalAtBothEnds) {
  const RunResult run = runLumivo({"--backend", "terminal"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("must both be a terminal"), std::string::npos) << run.err;
}
