// --record FILE.mp4: an H.264 video at 4:3 that FFmpeg's own tools read, one frame per
// 70 Hz refresh of the emulated clock, so it lasts as long as the run on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/processes.h"
#include "support/run_lumivo.h"
#include "support/video_probe.h"

namespace {

bool buildRecordsVideo() {
  TempDir dir;
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 1", "--record", dir.file("probe.mp4")});
  return run.err.find("no MP4 encoder") == std::string::npos && run.err.find("no H.264 encoder") == std::string::npos;
}

class Video : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("ffprobe") || !onPath("ffmpeg")) GTEST_SKIP() << "ffprobe and ffmpeg are needed (Debian package ffmpeg)";
    if (!buildRecordsVideo()) GTEST_SKIP() << "this build has no MP4 encoder";
  }
  TempDir dir;
};

}  // namespace

TEST_F(Video, TheTourAsMp4PlaysForTheToursLengthAt70FramesASecondAt43) {
  // The whole tour twice, encoded: over a minute each under the sanitizers, more on a busy machine.
  constexpr int kTourSeconds = 280;  // for each run; the test as a whole has 300 s
  const RunResult gif =
      runLumivo({"--backend", "headless", "--tour", "--record", dir.file("tour.gif"), "--record-delay", "1"}, kTourSeconds);
  ASSERT_EQ(gif.status, 0) << gif.err;
  const double tourSeconds = recordedSeconds(gif.err);
  ASSERT_GT(tourSeconds, 20.0) << gif.err;

  const RunResult video = runLumivo({"--backend", "headless", "--tour", "--record", dir.file("tour.mp4")}, kTourSeconds);
  ASSERT_EQ(video.status, 0) << video.err;
  EXPECT_NE(video.err.find("frames at 70 per second"), std::string::npos) << video.err;
  const auto stream = probeVideo(dir.file("tour.mp4"));
  EXPECT_EQ(stream.at("codec_name"), "h264");
  EXPECT_EQ(stream.at("width"), "1280");
  EXPECT_EQ(stream.at("height"), "960");
  EXPECT_EQ(stream.at("sample_aspect_ratio"), "1:1");
  EXPECT_EQ(stream.at("r_frame_rate"), "70/1");
  EXPECT_EQ(stream.at("avg_frame_rate"), "70/1");
  const double frames = std::stod(stream.at("nb_read_frames"));
  // The GIF counts whole centiseconds; a frame is 1/70 s.
  EXPECT_NEAR(frames / 70.0, tourSeconds, 0.02) << frames << " frames";
}

TEST_F(Video, AFrameIsThePictureAt43) {
  // Rotation stopped in the first pass: the picture stays for 200 passes before the fade-out.
  const RunResult video = runLumivo({"--backend", "headless", "--script", "key space; frames 200", "--record",
                                     dir.file("still.mp4"), "--record-size", "960x720"});
  ASSERT_EQ(video.status, 0) << video.err;
  const RunResult shot = runLumivo(
      {"--backend", "headless", "--shot-size", "960x720", "--script", "key space; frames 100; shot " + dir.file("still.png")});
  ASSERT_EQ(shot.status, 0) << shot.err;
  const auto stream = probeVideo(dir.file("still.mp4"));
  ASSERT_EQ(stream.at("width"), "960");
  const int frames = std::stoi(stream.at("nb_read_frames"));
  // Two seconds before the end, after the still picture began and before the fade-out.
  const RunResult decoded = runCommand({"ffmpeg", "-v", "error", "-i", dir.file("still.mp4"), "-vf",
                                        "select=eq(n\\," + std::to_string(frames - 140) + ")", "-frames:v", "1", "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", dir.file("frame.rgb")});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  const std::vector<uint8_t> frame = readBytes(dir.file("frame.rgb"));
  const IndexedPng picture = readIndexedPng(dir.file("still.png"));
  ASSERT_EQ(frame.size(), size_t(960) * 720 * 3);
  double error = 0;
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) error += std::abs(int(frame[i * 3 + c]) - int(picture.palette[picture.pixels[i] * 3 + c]));
  // H.264 keeps colour at half resolution, so edges differ a little; another picture differs by far more.
  EXPECT_LT(error / double(frame.size()), 6.0);
}

TEST_F(Video, SizesThatAreNot43AndEvenAreRefused) {
  const RunResult odd = runLumivo({"--backend", "headless", "--script", "frames 1", "--record", dir.file("odd.mp4"),
                                   "--record-size", "324x243"});
  EXPECT_EQ(odd.status, 2);
  EXPECT_NE(odd.err.find("must be even"), std::string::npos) << odd.err;
}
