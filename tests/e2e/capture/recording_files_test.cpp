// Where --record writes, a GIF and an MP4 alike: the file takes its name only once
// complete, a failed or killed run and a full disk keep an earlier file as it was, a link
// at the name is replaced and never followed, the name is a file and never an address,
// and a file that cannot be written (or a run that recorded nothing) ends with status 2.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

bool buildRecordsVideo() {
  static const bool records = [] {
    TempDir dir;
    const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 1", "--record", dir.file("probe.mp4")});
    return run.err.find("no MP4 encoder") == std::string::npos && run.err.find("no H.264 encoder") == std::string::npos;
  }();
  return records;
}

// The program run by a shell that first does `prelude` (cd, ulimit, trap), the arguments as given.
RunResult runLumivoAfter(const std::string& prelude, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"sh", "-c", prelude + " && exec \"$0\" \"$@\"", LUMIVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, {}, 120);
}

// The parameter is the extension: gif or mp4.
class RecordingFiles : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "mp4" && !buildRecordsVideo()) GTEST_SKIP() << "this build has no MP4 encoder";
  }
  std::string name(const std::string& stem) const { return stem + "." + GetParam(); }
  std::string file(const std::string& stem) const { return dir.file(name(stem)); }

  // A whole recording: a GIF that decodes to images, an MP4 whose index (the moov box,
  // written last) is there.
  bool complete(const std::string& path) const {
    if (GetParam() == "gif") return !readGifFrames(path).images.empty();
    const std::vector<uint8_t> bytes = readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    return text.size() > 8 && text.compare(4, 4, "ftyp") == 0 && text.find("moov") != std::string::npos;
  }

  TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Formats, RecordingFiles, testing::Values("gif", "mp4"),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace

TEST_P(RecordingFiles, AFailedStartKeepsAnEarlierRecordingAsItWas) {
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
    writeBytes(file("run"), kEarlier);
    std::vector<std::string> args{"--backend", "headless", "--script", "frames 2", "--record", file("run")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runLumivo(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("lumivo: nothing recorded to " + file("run") + ": the program ended with status 1"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readBytes(file("run")), kEarlier);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{name("run")});
  }
}

// A shot that fails ends the run with status 2 at once: nothing more is encoded, and the
// earlier file stays. (The program is killed after two minutes, which fails the test.)
TEST_P(RecordingFiles, AFailedShotEndsTheRunAtOnceAndKeepsAnEarlierRecording) {
  writeBytes(file("run"), kEarlier);
  const RunResult run = runLumivo(
      {"--backend", "headless", "--record", file("run"), "--script", "frames 5; shot " + dir.file("no/such/x.png")});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("nothing recorded to " + file("run")), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(file("run")), kEarlier);
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{name("run")});
}

// A disk that fills up (here: a file size limit, which fails a write as a full disk does)
// leaves no part of the new file, and the earlier one whole.
TEST_P(RecordingFiles, AFullDiskKeepsTheEarlierRecordingAndLeavesNoPartOfTheNewOne) {
  writeBytes(file("run"), kEarlier);
  const RunResult run = runLumivoAfter(
      "trap '' XFSZ && ulimit -f 64", {"--backend", "headless", "--script", "frames 40", "--record", file("run")});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(file("run")), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(file("run")), kEarlier);
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{name("run")});
}

// --record-from a pass the run never reaches: nothing was recorded, so no file is made
// and the run says so with status 2.
TEST_P(RecordingFiles, ARecordingFromAPassThatNeverCameWritesNothing) {
  writeBytes(file("run"), kEarlier);
  const RunResult run = runLumivo(
      {"--backend", "headless", "--script", "frames 3", "--record", file("run"), "--record-from", "1000"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("nothing recorded to " + file("run") + ": the run ended before pass 1000"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("lumivo: recorded"), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(file("run")), kEarlier);
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{name("run")});
}

// A name with a colon is a file in the folder, whatever comes before the colon; one that
// reads as a network address opens no connection; the encoder's log stays off stderr.
TEST_P(RecordingFiles, TheNameIsAFileAndNeverAnAddress) {
  for (const std::string stem : {"abc:def", "pipe:1", "file:x"}) {
    SCOPED_TRACE(stem);
    const RunResult run =
        runLumivoAfter("cd " + dir.path().string(), {"--backend", "headless", "--script", "frames 2", "--record", name(stem)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(complete(file(stem)));
    EXPECT_EQ(run.err.find('['), std::string::npos) << "a library's log line: " << run.err;
  }

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x." + GetParam();
  const RunResult run =
      runLumivoAfter("cd " + dir.path().string(), {"--backend", "headless", "--script", "frames 2", "--record", url});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("cannot write '" + url + "': No such file or directory"), std::string::npos) << run.err;
  const int connection = accept(listener, nullptr, nullptr);
  EXPECT_LT(connection, 0) << "the program connected to " << url;
  if (connection >= 0) close(connection);
  close(listener);
}

// Even a run that cannot finish (SIGKILL) leaves the earlier file whole: the new one was
// never written under its name.
TEST_P(RecordingFiles, AKilledRunLeavesTheEarlierRecording) {
  writeBytes(file("run"), kEarlier);
  BackgroundProcess lumivo({LUMIVO_BINARY, "--backend", "headless", "--record", file("run"), "--script",
                            "frames 50; shot " + dir.file("loop.png") + "; frames 100000000"},
                           {});
  ASSERT_TRUE(lumivo.started());
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("loop.png")); }, 120000));
  lumivo.signal(SIGKILL);
  ASSERT_EQ(lumivo.waitForExit(60000), std::optional<int>(-1));
  EXPECT_EQ(readBytes(file("run")), kEarlier);
}

TEST_P(RecordingFiles, ALinkAtTheNameIsReplacedNotFollowed) {
  writeBytes(dir.file("target.txt"), kEarlier);
  std::filesystem::create_symlink(dir.file("target.txt"), file("run"));
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 5", "--record", file("run")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(dir.file("target.txt")), kEarlier);
  EXPECT_FALSE(std::filesystem::is_symlink(file("run")));
  EXPECT_TRUE(complete(file("run")));
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{name("run"), "target.txt"}));
}

TEST_P(RecordingFiles, ANewFileGetsTheUsualPermissions) {
  const mode_t umaskBefore = umask(022);
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 2", "--record", file("run")});
  umask(umaskBefore);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto permissions = std::filesystem::status(file("run")).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::owner_read, std::filesystem::perms::none);
  // Created as any file is (0666 less the umask), not owner-only as a temporary file starts.
  EXPECT_NE(permissions & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

TEST_P(RecordingFiles, AFileThatCannotBeWrittenEndsWithStatus2) {
  std::filesystem::create_directory(file("folder"));
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* message;
    bool started;
  };
  std::vector<Case> cases = {
      {file("folder"), "Is a directory", false},
      // A FIFO nobody reads is refused at once rather than waited on.
      {file("fifo"), "No such device or address", false},
  };
  // A device is only nameable as a GIF: any name ending in .mp4 is a file.
  if (GetParam() == "gif") cases.push_back({"/dev/full", "cannot write an image", true});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 30", "--record", c.path});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Runtime Stats:") != std::string::npos, c.started) << run.out;
  }
  if (GetParam() != "gif") return;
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
