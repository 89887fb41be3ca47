// The tour and what `auto` does without a display: the tour plays headless, is recorded
// to lumivo-tour.gif in the videos folder (never the current directory), and the run
// says why, where that file is, and how to get a window.
#include "host/tour.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "machine/headless/script.h"
#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

// Unsets an environment variable for the life of the object.
class Unset {
 public:
  explicit Unset(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    unsetenv(name);
  }
  ~Unset() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Sets an environment variable for the life of the object.
class Set {
 public:
  Set(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~Set() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Runs the program from a directory, as a person would from theirs.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

}  // namespace

TEST(Tour, GoesThroughEveryKeyInHalfAMinute) {
  const machine::ScriptParse tour = machine::parseScript(host::tourScript());
  ASSERT_EQ(tour.error, "");
  std::set<uint8_t> keys;
  uint64_t passes = 0;
  for (const machine::ScriptCommand& c : tour.commands) {
    if (c.kind == machine::ScriptCommand::Key) keys.insert(static_cast<uint8_t>(c.value));
    if (c.kind == machine::ScriptCommand::Frames) passes += c.value;
  }
  for (char key : std::string("pmtbsazdfcv ")) EXPECT_TRUE(keys.count(static_cast<uint8_t>(key))) << key;
  // One pass per 70 Hz refresh, beside the fades and switches.
  EXPECT_GE(passes, 20u * 70);
  EXPECT_LE(passes, 35u * 70);
}

TEST(Tour, WithoutADisplayAutoPlaysTheTourAndRecordsItInTheVideosFolder) {
  TempDir dir;
  const std::filesystem::path videos = std::filesystem::canonical(dir.path()) / "videos";
  const std::filesystem::path here = dir.path() / "here";
  std::filesystem::create_directories(videos);
  std::filesystem::create_directories(here);
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  Set videosFolder("XDG_VIDEOS_DIR", videos.string());
  RunResult run;
  {
    InDirectory inside(here);
    run = runLumivo({});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string gif = (videos / "lumivo-tour.gif").string();
  ASSERT_TRUE(std::filesystem::exists(gif)) << run.out << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(here)) << "nothing in the current directory";
  EXPECT_NE(run.out.find("Average Frames Per Second"), std::string::npos);
  // The last lines say why there is no window, where the recording is, and how to get a window.
  const std::string note =
      "lumivo: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set), so instead of a window\n"
      "lumivo: the tour played headless and was recorded to " + gif + "\n"
      "lumivo: for a window, run lumivo on a desktop; to watch it in a terminal, --backend terminal\n";
  ASSERT_GE(run.out.size(), note.size());
  EXPECT_EQ(run.out.substr(run.out.size() - note.size()), note) << run.out.substr(run.out.size() - 400);
  EXPECT_GT(readGifFrames(gif, [](const GifImage&, const auto&, const auto&) {}).images.size(), 500u);
}

// A tour's recording that cannot be written is named as the tour's, not as an option the
// person never gave.
TEST(Tour, ARecordingThatCannotBeWrittenIsNamedAsTheToursOwn) {
  TempDir dir;
  const std::filesystem::path videos = dir.path() / "videos";
  std::filesystem::create_directories(videos / "lumivo-tour.gif");  // a folder where the file goes
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  Set videosFolder("XDG_VIDEOS_DIR", videos.string());
  const RunResult run = runLumivo({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("lumivo: cannot record the tour: cannot write '" + (videos / "lumivo-tour.gif").string()),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("--record"), std::string::npos) << run.err;
}

TEST(Tour, TakesNoScriptBesideIt) {
  const RunResult run = runLumivo({"--backend", "headless", "--tour", "--script", "frames 1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--tour"), std::string::npos) << run.err;
}

TEST(Tour, AScriptWithoutADisplayRunsTheScriptNotTheTour) {
  TempDir dir;
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  RunResult run;
  {
    InDirectory inside(dir.path());
    run = runLumivo({"--script", "frames 3"});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "lumivo-tour.gif"));
  EXPECT_EQ(run.out.find("recording"), std::string::npos);
}
