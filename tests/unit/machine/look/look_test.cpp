// The looks drawn on the CPU: crt's beam lines, its blur along the line, its glow and
// grille; square's whole multiples; sharp as the 4:3 capture; the looks' words.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/backend/capture_shape.h"
#include "machine/look/crt_glow.h"
#include "machine/look/crt_image.h"
#include "machine/look/look_image.h"
#include "support/scanlines.h"

namespace {

using machine::RgbPicture;

RgbPicture filled(int width, int height, uint32_t rgb) {
  return {width, height, std::vector<uint32_t>(size_t(width) * size_t(height), rgb)};
}

std::vector<uint8_t> bytesOf(const RgbPicture& picture) {
  std::vector<uint8_t> bytes;
  for (uint32_t p : picture.rgb) bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return bytes;
}

// A screen whose pixel (x, y) is index (x + 3 y) mod 256, through a palette of distinct colours.
machine::IndexedImage patterned(int width, int height) {
  machine::IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(x + 3 * y);
  for (int i = 0; i < 256; ++i) {
    image.palette[i][0] = uint8_t(i);
    image.palette[i][1] = uint8_t(255 - i);
    image.palette[i][2] = uint8_t(i * 7);
  }
  return image;
}

uint32_t rgbAt(const RgbPicture& picture, int x, int y) { return picture.rgb[size_t(y) * size_t(picture.width) + size_t(x)]; }
int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }

}  // namespace

TEST(CrtLook, Shows400BeamLinesDownTheAreaAtAnySize) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
    double darkest;  // the rows between lines at most this share of the rows at them
  };
  // Mode 13h double-scanned and the text screen, at the sizes a person would use; at 640 x
  // 480 a row takes in most of a line, so the pattern is shallower, but there still.
  for (const Case& c : {Case{320, 200, 1280, 960, 0.75}, Case{320, 200, 1600, 1200, 0.75}, Case{320, 200, 640, 480, 0.95},
                        Case{720, 400, 1440, 1080, 0.75}}) {
    const RgbPicture grey = filled(c.sourceWidth, c.sourceHeight, 0x606060);
    const RgbPicture shown = machine::renderCrt(grey, machine::crtGlow(grey), c.width, c.height);
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    const ScanlinePattern pattern = scanlinePattern(bytesOf(shown), c.width, c.height, 0, c.height);
    EXPECT_GT(pattern.beamRows, 40) << c.width << " x " << c.height << ": " << pattern.describe();
    EXPECT_LT(pattern.gapRows, pattern.beamRows * c.darkest) << c.width << " x " << c.height << ": " << pattern.describe();
  }
}

TEST(CrtLook, DoubleScansEachRowOfMode13hIntoTwoLines) {
  // Alternate rows lit and dark: a lit row's two lines are both lit, with a dimmer gap
  // between them, and the dark row's two lines stay dark.
  RgbPicture rows = filled(320, 200, 0);
  for (int y = 0; y < 200; y += 2) std::fill_n(rows.rgb.begin() + y * 320, 320, 0xC0C0C0u);
  const RgbPicture shown = machine::renderCrt(rows, filled(320, 200, 0), 320, 3200);  // 8 output rows a line
  const auto brightness = [&](int y) { return red(rgbAt(shown, 161, y)) + green(rgbAt(shown, 160, y)); };
  // Screen row 0 is lines 0 and 1 (output rows 0..15), row 1 lines 2 and 3 (rows 16..31).
  EXPECT_GT(brightness(3), 3 * brightness(8) / 2) << "the middle of line 0 against the gap after it";
  EXPECT_GT(brightness(12), 3 * brightness(8) / 2) << "line 1 is lit as well";
  EXPECT_GT(brightness(8), 0) << "the gap between two lines of a lit row is dimmer, not dark";
  EXPECT_EQ(brightness(24), 0) << "the dark row's lines";
  EXPECT_LT(brightness(20), 4);
  EXPECT_LT(brightness(26), 4);
}

TEST(CrtLook, BlursTheBeamALittleAlongTheLineAndGlowsAroundBrightPixels) {
  RgbPicture dot = filled(320, 200, 0);
  dot.rgb[100 * 320 + 160] = 0xFFFFFF;
  // Without the glow: the pixel's light reaches a little into its neighbours, no farther.
  const RgbPicture beam = machine::renderCrt(dot, filled(320, 200, 0), 1280, 800);
  const int y = 100 * 4 + 1;  // the middle of the dot's first line
  const auto light = [&](int x) { return red(rgbAt(beam, x, y)) + green(rgbAt(beam, x, y)) + blue(rgbAt(beam, x, y)); };
  EXPECT_GT(light(642), 400) << "the middle of the pixel";
  EXPECT_GT(light(638), 0) << "a little of it in the next pixel to the left";
  EXPECT_GT(light(645), 0) << "and to the right";
  EXPECT_LT(light(638), light(642) / 2);
  EXPECT_EQ(light(632), 0) << "two pixels away: nothing";
  EXPECT_EQ(light(652), 0);

  // The glow: the bright pixel's light spreads a few pixels around it.
  const RgbPicture glow = machine::crtGlow(dot);
  EXPECT_GT(red(rgbAt(glow, 160, 100)), red(rgbAt(glow, 162, 100)));
  EXPECT_GT(red(rgbAt(glow, 162, 100)), 0);
  EXPECT_GT(red(rgbAt(glow, 160, 103)), 0);
  EXPECT_EQ(rgbAt(glow, 170, 100), 0u) << "beyond its reach";
  const RgbPicture shown = machine::renderCrt(dot, glow, 1280, 800);
  EXPECT_GT(red(rgbAt(shown, 632, y)) + green(rgbAt(shown, 632, y)) + blue(rgbAt(shown, 632, y)), 0)
      << "with the glow, two pixels away is lit";
  // A dark grey glows hardly at all: the glow is of the bright parts.
  EXPECT_EQ(machine::crtGlow(filled(320, 200, 0x101010)).rgb[0], 0x010101u);
}

TEST(CrtLook, AnApertureGrilleOfRedGreenAndBlueStripesOneOutputPixelEach) {
  const RgbPicture white = filled(320, 200, 0xFFFFFF);
  const RgbPicture shown = machine::renderCrt(white, filled(320, 200, 0), 640, 480);
  for (int x = 300; x < 306; ++x) {
    uint32_t p = 0;
    for (int y = 0; y < 480; ++y) p = std::max(p, rgbAt(shown, x, y) & 0xFFFFFFu);  // the brightest of the column
    const int channels[3] = {red(p), green(p), blue(p)};
    const int stripe = x % 3;
    for (int c = 0; c < 3; ++c) {
      if (c == stripe) continue;
      EXPECT_LT(channels[c], channels[stripe]) << "column " << x << ", channel " << c;
    }
  }
}

TEST(SquareLook, IsTheScreenAtTheLargestWholeMultipleCentredWithBlackAround) {
  struct Case {
    int sourceWidth, sourceHeight, width, height, scale;
  };
  for (const Case& c : {Case{320, 200, 1280, 960, 4}, Case{320, 200, 1600, 1200, 5}, Case{320, 200, 640, 480, 2},
                        Case{320, 200, 320, 240, 1}, Case{720, 400, 1440, 1080, 2}, Case{720, 400, 720, 540, 1}}) {
    const machine::IndexedImage screen = patterned(c.sourceWidth, c.sourceHeight);
    const RgbPicture shown = machine::lookPicture(machine::Look::Square, screen, c.width, c.height);
    const int left = (c.width - c.sourceWidth * c.scale) / 2, top = (c.height - c.sourceHeight * c.scale) / 2;
    long wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int sx = (x - left) / c.scale, sy = (y - top) / c.scale;
        const bool inside = x >= left && y >= top && sx < c.sourceWidth && sy < c.sourceHeight;
        uint32_t expected = 0;
        if (inside) {
          const uint8_t* colour = screen.palette[screen.pixels[size_t(sy) * size_t(c.sourceWidth) + size_t(sx)]];
          expected = uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2];
        }
        wrong += rgbAt(shown, x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.width << " x " << c.height << " at " << c.scale;
  }
}

TEST(SharpLook, IsThe43CaptureThroughThePalette) {
  const machine::IndexedImage screen = patterned(320, 200);
  const machine::IndexedImage fourThree = machine::shapeImage(screen, machine::CaptureShape{false, 1280, 960});
  const RgbPicture shown = machine::lookPicture(machine::Look::Sharp, screen, 1280, 960);
  EXPECT_EQ(shown.rgb, machine::rgbOf(fourThree).rgb);
  const machine::PixelSize size = machine::lookCaptureSize(machine::kRawCapture, 320, 200);
  EXPECT_EQ(size.width, 1600) << "raw stands for the 4:3 default";
  EXPECT_EQ(machine::lookCaptureSize(machine::kRawCapture, 720, 400).width, 1440);
}

TEST(LookWords, EachWordNamesItsLookAndNoOtherWordDoes) {
  for (const machine::LookWord& entry : machine::kLookWords) {
    EXPECT_EQ(machine::lookNamed(entry.word), entry.look);
    EXPECT_STREQ(machine::lookName(entry.look), entry.word);
  }
  for (const char* other : {"", "CRT", "crt ", "sharp2", "tv"}) EXPECT_FALSE(machine::lookNamed(other)) << other;
}
