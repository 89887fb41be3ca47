// The golden run: the built-in tour, played headless on virtual time, shows exactly the
// same indexed frames on every run and every machine. Every frame of its recording
// (--record-delay 1 keeps each one) goes into a digest of the whole screen's indices and
// colour table and of its delay, checked against tests/golden/tour.txt with the
// statistics line the run prints. That file is rewritten only on purpose:
//   LUMIVO_REGENERATE_GOLDEN=1 build/test/bin/e2e_capture_tests --gtest_filter='GoldenTour.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

const std::string kGoldenFile = std::string(LUMIVO_SOURCE_DIR) + "/tests/golden/tour.txt";

// 64-bit FNV-1a.
class Digest {
 public:
  void add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  void add(uint32_t number) {
    const uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
    add(bytes, 4);
  }
  std::string hex() const {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  uint64_t value_ = 0xcbf29ce484222325ULL;
};

struct TourRun {
  size_t frames = 0;
  int centiseconds = 0;
  std::string digest;
  std::string statistics;  // the average frame rate line
};

TourRun playTour() {
  TempDir dir;
  const std::string gif = dir.file("tour.gif");
  // The whole tour encoded: about a minute under the sanitizers, more on a busy machine.
  const RunResult run = runLumivo({"--backend", "headless", "--tour", "--record", gif, "--record-delay", "1"}, 280);
  EXPECT_EQ(run.status, 0) << run.err;
  TourRun tour;
  Digest digest;
  const GifFrames frames =
      readGifFrames(gif, [&](const GifImage& image, const std::vector<uint8_t>& indices, const std::vector<uint8_t>&) {
        digest.add(indices.data(), indices.size());
        digest.add(image.table.data(), image.table.size());
        digest.add(uint32_t(image.delay));
        tour.centiseconds += image.delay;
      });
  tour.frames = frames.images.size();
  tour.digest = digest.hex();
  const size_t at = run.out.find("      Average Frames Per Second - ");
  if (at != std::string::npos) tour.statistics = run.out.substr(at, run.out.find('\n', at) - at);
  return tour;
}

std::string goldenText(const TourRun& t) {
  std::ostringstream out;
  out << "# The built-in tour played headless on virtual time, every frame of its recording:\n"
      << "#   lumivo --backend headless --tour --record FILE.gif --record-delay 1\n"
      << "# Checked by tests/e2e/capture/golden_tour_test.cpp; rewrite only on purpose (a change\n"
      << "# of the picture, the assets or the tour), with LUMIVO_REGENERATE_GOLDEN=1.\n"
      << "frames " << t.frames << "\n"
      << "centiseconds " << t.centiseconds << "\n"
      << "digest " << t.digest << "\n"
      << "statistics " << t.statistics << "\n";
  return out.str();
}

}  // namespace

TEST(GoldenTour, EveryRunShowsTheSameFramesAsTheGoldenFile) {
  const TourRun first = playTour();
  const TourRun second = playTour();
  ASSERT_GT(first.frames, 1000u);
  EXPECT_EQ(first.digest, second.digest) << "two runs of the tour differ";
  EXPECT_EQ(first.frames, second.frames);
  // About half a minute of virtual time.
  EXPECT_GE(first.centiseconds, 2000);
  EXPECT_LE(first.centiseconds, 4000);
  EXPECT_NE(first.statistics, "");

  const std::string expected = goldenText(first);
  const char* regenerate = std::getenv("LUMIVO_REGENERATE_GOLDEN");
  if (regenerate && std::string(regenerate) == "1") {
    std::ofstream(kGoldenFile, std::ios::trunc) << expected;
    GTEST_SKIP() << "rewrote " << kGoldenFile;
  }
  std::ifstream in(kGoldenFile);
  ASSERT_TRUE(in) << kGoldenFile << " is missing; make it with LUMIVO_REGENERATE_GOLDEN=1";
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(golden.str(), expected) << "the tour no longer shows the golden frames";
}
