// Shots and recordings at 4:3 from the real program: exactly the raw capture with every
// pixel repeated to a whole block, the colours unchanged.
#include <gtest/gtest.h>

#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

// Whether `scaled` is `raw` with output pixel (x, y) taken from (x * w / W, y * h / H).
::testing::AssertionResult isScaledFrom(const std::vector<uint8_t>& scaled, int width, int height,
                                        const std::vector<uint8_t>& raw, int rawWidth, int rawHeight) {
  if (scaled.size() != size_t(width) * height) return ::testing::AssertionFailure() << "size " << scaled.size();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t want = raw[size_t(y * rawHeight / height) * rawWidth + x * rawWidth / width];
      if (scaled[size_t(y) * width + x] != want)
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << int(scaled[size_t(y) * width + x])
                                             << ", not " << int(want);
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FourThree, AShotIsTheRawShotWithEveryPixelAWholeBlock) {
  TempDir dir;
  const std::string script = "key t; key b; frames 20; shot " + dir.file("picture.png");
  ASSERT_EQ(runLumivo({"--backend", "headless", "--script", script}).status, 0);
  const IndexedPng raw = readIndexedPng(dir.file("picture.png"));
  ASSERT_EQ(raw.width, 320);
  const struct {
    const char* shape;
    int width, height;
  } cases[] = {{"4:3", 1600, 1200}, {"1280x960", 1280, 960}, {"640x480", 640, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    TempDir shaped;
    const std::string shapedScript = "key t; key b; frames 20; shot " + shaped.file("picture.png");
    const RunResult run = runLumivo({"--backend", "headless", "--shot-size", c.shape, "--script", shapedScript});
    ASSERT_EQ(run.status, 0) << run.err;
    const IndexedPng picture = readIndexedPng(shaped.file("picture.png"));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_TRUE(isScaledFrom(picture.pixels, picture.width, picture.height, raw.pixels, 320, 200));
    EXPECT_EQ(picture.palette, raw.palette);
    EXPECT_EQ(picture.pixelsPerUnitX, picture.pixelsPerUnitY);
  }
}

TEST(FourThree, ARecordingDecodesToTheRawFramesScaled) {
  TempDir dir;
  const std::vector<std::string> run{"--backend", "headless", "--script", "frames 30; key m; frames 20; key b; frames 10",
                                     "--record-delay", "1"};
  std::vector<std::string> raw = run, scaled = run;
  raw.insert(raw.end(), {"--record", dir.file("raw.gif")});
  scaled.insert(scaled.end(), {"--record", dir.file("scaled.gif"), "--record-size", "1280x960"});
  ASSERT_EQ(runLumivo(raw).status, 0);
  const RunResult scaledRun = runLumivo(scaled);
  ASSERT_EQ(scaledRun.status, 0) << scaledRun.err;
  const GifFrames rawFrames = readGifFrames(dir.file("raw.gif"));
  const GifFrames scaledFrames = readGifFrames(dir.file("scaled.gif"));
  ASSERT_EQ(scaledFrames.width, 1280);
  ASSERT_EQ(scaledFrames.height, 960);
  EXPECT_EQ(scaledFrames.aspectByte, 0) << "square pixels";
  EXPECT_EQ(rawFrames.aspectByte, 38);
  ASSERT_EQ(scaledFrames.images.size(), rawFrames.images.size());
  ASSERT_GT(rawFrames.images.size(), 50u);
  for (size_t i = 0; i < rawFrames.images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scaledFrames.images[i].delay, rawFrames.images[i].delay);
    ASSERT_TRUE(isScaledFrom(scaledFrames.indices[i], 1280, 960, rawFrames.indices[i], 320, 200));
    // The colours too: the same colour tables in force.
    EXPECT_EQ(scaledFrames.images[i].table, rawFrames.images[i].table);
  }
}

TEST(FourThree, BadShapesAreRefused) {
  for (const char* bad : {"4:4", "1280x1024", "big"}) {
    const RunResult shot = runLumivo({"--backend", "headless", "--shot-size", bad, "--script", "frames 1"});
    EXPECT_EQ(shot.status, 2) << bad;
    EXPECT_NE(shot.err.find("--shot-size"), std::string::npos) << shot.err;
  }
  const RunResult record = runLumivo({"--backend", "headless", "--record-size", "4:3", "--script", "frames 1"});
  EXPECT_EQ(record.status, 2) << "--record-size needs --record";
}
