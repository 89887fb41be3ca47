// Where --record writes: the file takes its name only once complete, a failed program
// keeps an earlier file as it was, a link at the name is replaced and never followed,
// and a file that cannot be written ends the run with status 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/gif_frames.h"
#include "support/processes.h"
#include "support/run_lumivo.h"

namespace {

const std::vector<uint8_t> kEarlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// The names in the directory: a temporary file left behind would show here.
std::vector<std::string> namesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(RecordingFiles, AFailedStartKeepsAnEarlierRecordingAsItWas) {
  TempDir dir;
  TempDir data;
  copyDefaultAssets(data.path(), {"mask.fct"});
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"too little memory", {"--memory", "100"}},
      {"a missing file", {"--data", data.path().string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(dir.file("run.gif"), kEarlier);
    std::vector<std::string> args{"--backend", "headless", "--script", "frames 2", "--record", dir.file("run.gif")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runLumivo(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("lumivo: nothing recorded to " + dir.file("run.gif") + ": the program ended with status 1"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readBytes(dir.file("run.gif")), kEarlier);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"run.gif"});
  }
}

// Even a run that cannot finish (SIGKILL) leaves the earlier file whole: the new one was
// never written under its name.
TEST(RecordingFiles, AKilledRunLeavesTheEarlierRecording) {
  TempDir dir;
  writeBytes(dir.file("run.gif"), kEarlier);
  BackgroundProcess lumivo({LUMIVO_BINARY, "--backend", "headless", "--record", dir.file("run.gif"), "--script",
                            "frames 50; shot " + dir.file("loop.png") + "; frames 100000000"},
                           {});
  ASSERT_TRUE(lumivo.started());
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("loop.png")); }, 120000));
  lumivo.signal(SIGKILL);
  ASSERT_EQ(lumivo.waitForExit(60000), std::optional<int>(-1));
  EXPECT_EQ(readBytes(dir.file("run.gif")), kEarlier);
}

TEST(RecordingFiles, ALinkAtTheNameIsReplacedNotFollowed) {
  TempDir dir;
  writeBytes(dir.file("target.txt"), kEarlier);
  std::filesystem::create_symlink(dir.file("target.txt"), dir.file("run.gif"));
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 5", "--record", dir.file("run.gif")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(dir.file("target.txt")), kEarlier);
  EXPECT_FALSE(std::filesystem::is_symlink(dir.file("run.gif")));
  EXPECT_FALSE(readGifFrames(dir.file("run.gif")).images.empty());
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"run.gif", "target.txt"}));
}

TEST(RecordingFiles, ANewFileGetsTheUsualPermissions) {
  TempDir dir;
  const mode_t umaskBefore = umask(022);
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 2", "--record", dir.file("run.gif")});
  umask(umaskBefore);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto permissions = std::filesystem::status(dir.file("run.gif")).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::owner_read, std::filesystem::perms::none);
  // Created as any file is (0666 less the umask), not owner-only as a temporary file starts.
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST(RecordingFiles, AFileThatCannotBeWrittenEndsWithStatus2) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("folder.gif"));
  ASSERT_EQ(mkfifo(dir.file("fifo.gif").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* message;
    bool started;
  } cases[] = {
      {"/dev/full", "cannot write an image", true},
      {dir.file("folder.gif"), "Is a directory", false},
      // A FIFO nobody reads is refused at once rather than waited on.
      {dir.file("fifo.gif"), "No such device or address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 30", "--record", c.path});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Runtime Stats:") != std::string::npos, c.started) << run.out;
  }
  // Where the bytes go nowhere, the recording is written straight into the device.
  const RunResult nowhere = runLumivo({"--backend", "headless", "--script", "frames 2", "--record", "/dev/null"});
  EXPECT_EQ(nowhere.status, 0) << nowhere.err;
}

// A name with an extension that is neither .gif nor .mp4 is refused before anything runs.
TEST(RecordingFiles, ANameWithAnExtensionNotWrittenIsRefused) {
  TempDir dir;
  for (const char* name : {"x.webm", "x.png", "x.GIF.txt"}) {
    const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 2", "--record", dir.file(name)});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.err.find("recordings are written as .gif (an animated GIF) or .mp4 (an H.264 video)"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
  }
}
