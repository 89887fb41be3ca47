// The GIF writer on small pictures: what it writes decodes back to the exact indices
// and colours, with local colour tables only where the palette changed and delays that
// add up to the time shown.
#include "machine/recording/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr size_t kSize = size_t(kWidth) * kHeight;

using Pixels = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

Palette greys(int brightness) {
  Palette p{};
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) p[i * 3 + c] = static_cast<uint8_t>(i * brightness / 255);
  return p;
}

Pixels ramp(uint8_t offset) {
  Pixels p(kSize);
  for (size_t i = 0; i < kSize; ++i) p[i] = static_cast<uint8_t>(i * 5 + offset);
  return p;
}

using Image = GifImage;
using Decoded = GifFrames;

Decoded decode(const std::string& path) {
  Decoded d = readGifFrames(path);
  EXPECT_EQ(d.width, kWidth);
  EXPECT_EQ(d.height, kHeight);
  for (const Image& image : d.images) EXPECT_EQ(image.disposal, DISPOSE_DO_NOT);
  return d;
}

std::vector<uint8_t> coloursOf(const Pixels& pixels, const Palette& palette) {
  std::vector<uint8_t> out;
  for (uint8_t p : pixels) out.insert(out.end(), {palette[p * 3], palette[p * 3 + 1], palette[p * 3 + 2]});
  return out;
}

class GifWriterTest : public testing::Test {
 protected:
  void open(int minimumDelay = 1, int paletteSettle = 1) {
    machine::GifWriter::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.minimumDelay = minimumDelay;
    settings.paletteSettle = paletteSettle;
    settings.aspectByte = machine::gifAspectByte(5, 6);
    std::string error;
    ASSERT_TRUE(writer.open(path, settings, error)) << error;
  }
  void show(const Pixels& pixels, const Palette& palette, uint64_t millis) {
    writer.show(pixels.data(), palette.data(), millis * 1000);
  }
  Decoded close(uint64_t millis) {
    std::string error;
    EXPECT_TRUE(writer.close(millis * 1000, error)) << error;
    return decode(path);
  }

  TempDir dir;
  std::string path = dir.file("test.gif");
  machine::GifWriter writer;
};

}  // namespace

TEST(GifAspect, ModeThirteenPixelsAreFiveWideForSixHigh) {
  // (38 + 15) / 64 = 0.828, the nearest step to 5 / 6.
  EXPECT_EQ(machine::gifAspectByte(5, 6), 38);
  EXPECT_EQ(machine::gifAspectByte(1, 1), 49);
}

TEST_F(GifWriterTest, DecodesBackToTheExactIndicesOfEveryPicture) {
  open();
  const Palette palette = greys(255);
  std::vector<Pixels> shown{ramp(0), ramp(0), ramp(0)};
  shown[1][9] = 200;   // (1, 1)
  shown[1][20] = 201;  // (4, 2)
  shown[2] = shown[1];
  shown[2][47] = 7;  // the last pixel
  show(shown[0], palette, 0);
  show(shown[1], palette, 100);
  show(shown[2], palette, 250);
  const Decoded d = close(400);
  ASSERT_EQ(d.images.size(), 3u);
  EXPECT_TRUE(d.loops);
  EXPECT_EQ(d.aspectByte, 38);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.indices[i], shown[i]) << i;
    EXPECT_EQ(d.colours[i], coloursOf(shown[i], palette)) << i;
  }
  // Only the rectangle that changed: the first image is whole, then (1..4, 1..2), then one pixel.
  EXPECT_EQ(d.images[0].width * d.images[0].height, kWidth * kHeight);
  EXPECT_EQ(d.images[1].left, 1);
  EXPECT_EQ(d.images[1].top, 1);
  EXPECT_EQ(d.images[1].width, 4);
  EXPECT_EQ(d.images[1].height, 2);
  EXPECT_EQ(d.images[2].left, 7);
  EXPECT_EQ(d.images[2].top, 5);
  EXPECT_EQ(d.images[2].width * d.images[2].height, 1);
  EXPECT_EQ(d.images[0].delay, 10);
  EXPECT_EQ(d.images[1].delay, 15);
  EXPECT_EQ(d.images[2].delay, 15);
}

TEST_F(GifWriterTest, UnchangedPixelsInsideTheRectangleAreTransparent) {
  open();
  const Palette palette = greys(255);
  Pixels a(kSize, 3), b = a;
  b[0] = 9;
  b[47] = 9;  // two corners: the rectangle is the whole picture, with 46 pixels unchanged
  show(a, palette, 0);
  show(b, palette, 50);
  const Decoded d = close(100);
  ASSERT_EQ(d.images.size(), 2u);
  EXPECT_EQ(d.images[1].width * d.images[1].height, kWidth * kHeight);
  EXPECT_NE(d.images[1].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_NE(d.images[1].transparent, 9);
  EXPECT_EQ(d.indices[1], b);
}

TEST_F(GifWriterTest, APaletteChangeGetsALocalTableAndRedrawsThePixelsItRecolours) {
  open();
  const Palette bright = greys(255), dim = greys(128);
  const Pixels picture = ramp(0);
  show(picture, bright, 0);
  show(picture, dim, 30);     // a fade step: same indices, new colours
  show(picture, bright, 60);  // back to the global palette
  Palette oneEntry = bright;
  oneEntry[5 * 3] = 77;  // only index 5 changes colour; it is at pixel 1
  show(picture, oneEntry, 90);
  const Decoded d = close(120);
  ASSERT_EQ(d.images.size(), 4u);
  EXPECT_FALSE(d.images[0].localTable);
  EXPECT_TRUE(d.images[1].localTable);
  EXPECT_EQ(d.images[1].table, dim);
  EXPECT_FALSE(d.images[2].localTable);
  EXPECT_TRUE(d.images[3].localTable);
  EXPECT_EQ(d.images[3].table, oneEntry);
  EXPECT_EQ(d.colours[1], coloursOf(picture, dim));
  EXPECT_EQ(d.colours[2], coloursOf(picture, bright));
  EXPECT_EQ(d.colours[3], coloursOf(picture, oneEntry));
  EXPECT_EQ(d.images[3].left, 1);
  EXPECT_EQ(d.images[3].width * d.images[3].height, 1);
  for (const Pixels& indices : d.indices) EXPECT_EQ(indices, picture);
  EXPECT_EQ(writer.totals().localTables, 2u);
}

TEST_F(GifWriterTest, AnUnchangedPictureOnlyAddsToTheDelay) {
  open();
  const Palette palette = greys(255);
  show(ramp(0), palette, 0);
  show(ramp(0), palette, 10);
  show(ramp(0), palette, 50);
  show(ramp(1), palette, 100);
  show(ramp(1), palette, 120);
  const Decoded d = close(150);
  ASSERT_EQ(d.images.size(), 2u);
  EXPECT_EQ(d.images[0].delay, 10);
  EXPECT_EQ(d.images[1].delay, 5);
}

TEST_F(GifWriterTest, SeventyHertzDelaysCarryTheRemainderSoTheTotalStaysTrue) {
  open(1);
  const Palette palette = greys(255);
  // 700 refreshes at 70 Hz, each with a new picture: 10 seconds.
  for (uint64_t n = 0; n < 700; ++n)
    writer.show(ramp(static_cast<uint8_t>(n)).data(), palette.data(), n * 1000000 / 70);
  const Decoded d = close(10000);
  ASSERT_EQ(d.images.size(), 700u);
  int total = 0;
  for (const Image& image : d.images) {
    EXPECT_TRUE(image.delay == 1 || image.delay == 2) << image.delay;
    total += image.delay;
  }
  EXPECT_EQ(total, 1000);
}

TEST_F(GifWriterTest, PicturesShownBelowTheMinimumDelayGiveWayToTheNext) {
  open(2);
  const Palette palette = greys(255);
  std::vector<Pixels> shown;
  for (uint64_t n = 0; n < 700; ++n) {
    shown.push_back(ramp(static_cast<uint8_t>(n)));
    writer.show(shown.back().data(), palette.data(), n * 1000000 / 70);
  }
  const Decoded d = close(10000);
  int total = 0;
  for (size_t i = 0; i < d.images.size(); ++i) {
    // The last picture ends with the recording, after what time there was.
    if (i + 1 < d.images.size()) {
      EXPECT_GE(d.images[i].delay, 2) << i;
    }
    total += d.images[i].delay;
  }
  EXPECT_EQ(total, 1000);
  // The 7 refreshes of every 10 centiseconds become 4 images of 2 or 3 centiseconds.
  EXPECT_EQ(d.images.size(), 400u);
  // What is written is what the screen showed, no picture made up.
  for (const Pixels& indices : d.indices) {
    bool found = false;
    for (const Pixels& s : shown) found = found || s == indices;
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(d.indices.back(), shown.back());
}

TEST_F(GifWriterTest, APauseLeavesItsTimeOut) {
  open();
  const Palette palette = greys(255);
  show(ramp(0), palette, 0);
  writer.pause(200 * 1000);
  show(ramp(1), palette, 5000);
  const Decoded d = close(5300);
  ASSERT_EQ(d.images.size(), 2u);
  EXPECT_EQ(d.images[0].delay, 20);
  EXPECT_EQ(d.images[1].delay, 30);
  EXPECT_EQ(d.indices[1], ramp(1));
}

TEST_F(GifWriterTest, ADelayBeyondSixteenBitsGoesOnInAnEmptyImage) {
  open();
  const Palette palette = greys(255);
  show(ramp(0), palette, 0);
  show(ramp(1), palette, 700000);  // 70000 centiseconds
  const Decoded d = close(700010);
  ASSERT_EQ(d.images.size(), 3u);
  EXPECT_EQ(d.images[0].delay, 65535);
  EXPECT_EQ(d.images[1].delay, 70000 - 65535);
  EXPECT_EQ(d.images[1].width * d.images[1].height, 1);
  EXPECT_EQ(d.indices[1], ramp(0));
  EXPECT_EQ(d.indices[2], ramp(1));
}

TEST_F(GifWriterTest, TheGlobalTableIsThePaletteThatSettles) {
  open(1, 4);
  const Palette black{}, bright = greys(255);
  // Two black pictures, three fade steps, then pictures in one palette.
  show(ramp(0), black, 0);
  show(ramp(1), black, 20);
  for (int step = 1; step <= 3; ++step) show(ramp(1), greys(step * 60), 20 + step * 20);
  for (int n = 0; n < 8; ++n) show(ramp(static_cast<uint8_t>(2 + n)), bright, 100 + n * 20);
  const Decoded d = close(300);
  ASSERT_EQ(d.images.size(), 13u);
  for (size_t i = 0; i < d.images.size(); ++i) EXPECT_EQ(d.images[i].localTable, i < 5) << i;
  EXPECT_EQ(d.indices.back(), ramp(9));
}

TEST_F(GifWriterTest, NothingShownGivesOneBlackPicture) {
  open();
  const Decoded d = close(0);
  ASSERT_EQ(d.images.size(), 1u);
  EXPECT_EQ(d.indices[0], Pixels(kSize, 0));
}

TEST(GifWriterOpen, AnUnwritablePathIsReported) {
  machine::GifWriter writer;
  std::string error;
  EXPECT_FALSE(writer.open("/no/such/dir/x.gif", {}, error));
  EXPECT_NE(error.find("/no/such/dir/x.gif"), std::string::npos) << error;
}
