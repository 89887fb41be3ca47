// The tour and what `auto` does without a display: the tour plays headless, is recorded
// to lumivo-tour.gif in the current directory, and the run says where that file is.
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

TEST(Tour, WithoutADisplayAutoPlaysTheTourAndRecordsIt) {
  TempDir dir;
  Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  RunResult run;
  {
    InDirectory inside(dir.path());
    run = runLumivo({});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string gif = (std::filesystem::canonical(dir.path()) / "lumivo-tour.gif").string();
  ASSERT_TRUE(std::filesystem::exists(gif)) << run.out << run.err;
  EXPECT_NE(run.out.find("Average Frames Per Second"), std::string::npos);
  // The last line says where the recording is.
  const std::string note = "its recording is " + gif + "\n";
  ASSERT_GE(run.out.size(), note.size());
  EXPECT_EQ(run.out.substr(run.out.size() - note.size()), note) << run.out.substr(run.out.size() - 300);
  EXPECT_GT(readGifFrames(gif, [](const GifImage&, const auto&, const auto&) {}).images.size(), 500u);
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
