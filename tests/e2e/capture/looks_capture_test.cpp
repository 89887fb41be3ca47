// Captures in a look: the script's shots and a recording as a window of their size shows
// the screen, made headless; a crt MP4 of the tour with its beam lines in its frames.
#include <gtest/gtest.h>

#include "support/gif_frames.h"
#include "support/processes.h"
#include "support/rgb_png.h"
#include "support/run_lumivo.h"
#include "support/scanlines.h"
#include "support/video_probe.h"

TEST(LookCaptures, ACrtShotHasTheBeamLinesAtItsSize) {
  TempDir dir;
  struct Case {
    const char* script;
    const char* size;
    int width, height;
  };
  // The picture after a style switch, and before it at 4:3 and at 640 x 480.
  for (const Case& c : {Case{"key x; frames 30; key t; frames 20; shot ", "1280x960", 1280, 960},
                        Case{"key x; frames 30; shot ", "4:3", 1600, 1200},
                        Case{"key x; frames 30; shot ", "640x480", 640, 480}}) {
    const std::string shot = dir.file("crt.png");
    const RunResult run = runLumivo(
        {"--backend", "headless", "--shot-look", "crt", "--shot-size", c.size, "--script", std::string(c.script) + shot});
    ASSERT_EQ(run.status, 0) << run.err;
    const RgbPng picture = readRgbPng(shot);
    ASSERT_EQ(picture.width, c.width) << c.script;
    ASSERT_EQ(picture.height, c.height);
    const ScanlinePattern pattern = scanlinePattern(picture.rgb, picture.width, picture.height, 0, picture.height);
    // At 640 x 480 a row takes in most of a line: the pattern is shallower there.
    EXPECT_LT(pattern.gapRows, pattern.beamRows * (c.height >= 960 ? 0.8 : 0.97)) << c.script << pattern.describe();
    EXPECT_GT(pattern.beamRows, 1.0) << c.script << pattern.describe();
  }
}

TEST(LookCaptures, ALookThatIsNoneIsRefusedAndAGifTakesNoCrt) {
  TempDir dir;
  for (const char* option : {"--look", "--shot-look", "--record-look"}) {
    const RunResult run = runLumivo({"--backend", "headless", "--record", dir.file("x.mp4"), option, "tv", "--script",
                                     "frames 1"});
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_NE(run.err.find("tv not in"), std::string::npos) << run.err;
  }
  const RunResult gif =
      runLumivo({"--backend", "headless", "--record", dir.file("x.gif"), "--record-look", "crt", "--script", "frames 1"});
  EXPECT_EQ(gif.status, 2);
  EXPECT_NE(gif.err.find("record it to a .mp4"), std::string::npos) << gif.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.gif")));
}

TEST(LookCaptures, ASquareGifIsTheRawRecordingAtAWholeMultipleWithDarkBars) {
  TempDir dir;
  const std::string script = "key x; frames 5";
  const RunResult raw = runLumivo({"--backend", "headless", "--record", dir.file("raw.gif"), "--script", script});
  ASSERT_EQ(raw.status, 0) << raw.err;
  const RunResult run = runLumivo({"--backend", "headless", "--record", dir.file("square.gif"), "--record-look", "square",
                                   "--record-size", "640x480", "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;
  const GifFrames plain = readGifFrames(dir.file("raw.gif"));
  const GifFrames gif = readGifFrames(dir.file("square.gif"));
  ASSERT_EQ(gif.width, 640);
  ASSERT_EQ(gif.height, 480);
  ASSERT_FALSE(gif.colours.empty());
  ASSERT_FALSE(plain.colours.empty());
  // Midway: 320 x 200 twice over, 640 x 400, 40 rows of the palette's darkest colour above and below.
  const std::vector<uint8_t>& shown = gif.colours[gif.colours.size() / 2];
  const std::vector<uint8_t>& screen = plain.colours[plain.colours.size() / 2];
  const uint8_t* bar = &shown[0];
  long wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      for (int c = 0; c < 3; ++c) {
        const bool inside = y >= 40 && y < 440;
        const int expected = inside ? screen[(size_t((y - 40) / 2) * 320 + size_t(x / 2)) * 3 + size_t(c)] : bar[c];
        wrong += shown[(size_t(y) * 640 + size_t(x)) * 3 + size_t(c)] != expected;
      }
  EXPECT_EQ(gif.colours.size(), plain.colours.size());
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(int(bar[0]) + bar[1] + bar[2], 3 * 16) << "the bars are dark";
}

TEST(LookCaptures, TheTourAsACrtMp4PlaysForTheToursLengthAt70AndItsFramesShowTheLines) {
  if (!onPath("ffprobe") || !onPath("ffmpeg")) GTEST_SKIP() << "ffprobe and ffmpeg are needed (Debian package ffmpeg)";
#if defined(__SANITIZE_ADDRESS__)
  // 1940 frames of the CPU's crt at 1280 x 960 take minutes under the sanitizers, past the
  // test's bound; the crt drawing is checked under them by the shots above and the look's unit tests.
  GTEST_SKIP() << "the whole crt tour is too slow under the sanitizers";
#endif
  TempDir dir;
  constexpr int kTourSeconds = 280;  // for each run: the crt tour takes under a minute alone, more on a busy machine
  const RunResult gif = runLumivo({"--backend", "headless", "--tour", "--record", dir.file("tour.gif"), "--record-delay", "1"},
                                  kTourSeconds);
  ASSERT_EQ(gif.status, 0) << gif.err;
  const double tourSeconds = recordedSeconds(gif.err);
  ASSERT_GT(tourSeconds, 20.0) << gif.err;
  const RunResult video = runLumivo(
      {"--backend", "headless", "--tour", "--record", dir.file("tour.mp4"), "--record-look", "crt"}, kTourSeconds);
  if (video.err.find("no MP4 encoder") != std::string::npos || video.err.find("no H.264 encoder") != std::string::npos)
    GTEST_SKIP() << "this build has no MP4 encoder";
  ASSERT_EQ(video.status, 0) << video.err;
  const auto stream = probeVideo(dir.file("tour.mp4"));
  EXPECT_EQ(stream.at("width"), "1280");
  EXPECT_EQ(stream.at("height"), "960");
  EXPECT_EQ(stream.at("r_frame_rate"), "70/1");
  const int frames = std::stoi(stream.at("nb_read_frames"));
  EXPECT_NEAR(frames / 70.0, tourSeconds, 0.02) << frames << " frames";
  // Frames from the tour's first third to its last: each has the 400 lines.
  for (int n : {frames / 3, frames / 2, frames * 3 / 4}) {
    const std::string file = dir.file("frame.rgb");
    const RunResult decoded = runCommand({"ffmpeg", "-v", "error", "-y", "-i", dir.file("tour.mp4"), "-vf",
                                          "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f", "rawvideo",
                                          "-pix_fmt", "rgb24", file});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const std::vector<uint8_t> frame = readBytes(file);
    ASSERT_EQ(frame.size(), size_t(1280) * 960 * 3);
    const ScanlinePattern pattern = scanlinePattern(frame, 1280, 960, 0, 960);
    EXPECT_LT(pattern.gapRows, pattern.beamRows * 0.85) << "frame " << n << ": " << pattern.describe();
    EXPECT_GT(pattern.beamRows, 4.0) << "frame " << n << ": " << pattern.describe();
  }
}
