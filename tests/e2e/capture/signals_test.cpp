// SIGINT, SIGTERM and SIGHUP on a headless run (the backend of the tour that plays where
// no display is found): in the frame loop each quits as Esc would, and the recording
// around the run is always a complete file.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/gif_frames.h"
#include "support/processes.h"
#include "support/run_lumivo.h"

TEST(HeadlessSignals, EachQuitsTheLoopAsEscAndCompletesTheRecording) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    // The shot is taken in the loop: once it is there, the loop runs, and runs on.
    BackgroundProcess::Setup setup;
    setup.outFile = dir.file("out.txt");
    setup.errFile = dir.file("err.txt");
    BackgroundProcess lumivo({LUMIVO_BINARY, "--backend", "headless", "--record", dir.file("run.gif"), "--script",
                              "frames 5; shot " + dir.file("loop.png") + "; frames 100000000"},
                             setup);
    ASSERT_TRUE(lumivo.started());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("loop.png")); }, 120000));
    lumivo.signal(number);
    ASSERT_EQ(lumivo.waitForExit(120000), std::optional<int>(0)) << readText(dir.file("err.txt"));
    EXPECT_NE(readText(dir.file("out.txt")).find("   Runtime Stats:\n"), std::string::npos);
    const std::string err = readText(dir.file("err.txt"));
    EXPECT_NE(err.find("lumivo: recorded "), std::string::npos) << err;
    EXPECT_NE(err.find("ended before script command 3; 1 command was not run\n"), std::string::npos) << err;
    EXPECT_GT(readGifFrames(dir.file("run.gif")).images.size(), 5u);
  }
}
