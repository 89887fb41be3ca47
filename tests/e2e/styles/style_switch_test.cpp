// The style keys in a real headless run: after the fade-in the DAC holds 63/64 of
// the PhongPlastic palette, after each style key the new style's palette at full
// value, and the screen shows the style's background around the object.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/images.h"
#include "shading/palettes.h"
#include "shading/shade_table.h"
#include "support/run_lumivo.h"

namespace {

// The shot's palette: each 6-bit DAC value c as (c x 255 + 31) / 63.
std::vector<uint8_t> shotPalette(const Palette& palette, int brightness) {
  std::vector<uint8_t> bytes;
  for (const Rgb& e : palette.entry) {
    for (uint8_t c : {e.red, e.green, e.blue}) {
      const int dac = c * brightness / 64;
      bytes.push_back(static_cast<uint8_t>((dac * 255 + 31) / 63));
    }
  }
  return bytes;
}

// The palettes and the shade table the program builds from the default asset set.
struct Expected {
  Palette phongPlastic, greyRamp, shades;
  std::vector<uint8_t> background, texturedBackground;
};

Expected expectedFromAssets(const std::filesystem::path& dir) {
  Expected e;
  buildPhongPlasticPalette(state::tables.stylePalette);
  e.phongPlastic = state::tables.stylePalette;
  buildGreyRamp(state::tables.stylePalette);
  e.greyRamp = state::tables.stylePalette;
  const std::vector<uint8_t> pal = readBytes((dir / "texture.pal").string());
  EXPECT_GE(pal.size(), 96u);
  for (int t = 0; t < kTextureColours && pal.size() >= 96; ++t)
    state::tables.texturePalette[t] = {pal[3 * t], pal[3 * t + 1], pal[3 * t + 2]};
  buildColourList(state::tables, state::scratchArea.colourList);
  buildTexturePalette(state::tables, state::scratchArea.colourList);
  e.shades = state::tables.shadePalette;
  e.background = readBytes((dir / "zolte.raw").string());
  e.background.resize(64000);
  for (uint8_t p : e.background) e.texturedBackground.push_back(state::tables.ShadeTable[30 * 128 + (p >> 1)]);
  return e;
}

// Away from the object, which stays in the middle of the screen at the start distance.
bool besideTheObject(int x) { return x < 80 || x >= 240; }

void expectShot(const std::string& path, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& background) {
  SCOPED_TRACE(path);
  const IndexedPng shot = readIndexedPng(path);
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_EQ(shot.palette, palette);
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (besideTheObject(x)) differing += shot.pixels[y * 320 + x] != background[y * 320 + x];
  EXPECT_EQ(differing, 0);
  // The object is drawn over the background in the middle.
  int object = 0;
  for (int i = 0; i < 64000; ++i) object += shot.pixels[i] != background[i];
  EXPECT_GT(object, 2000);
}

TEST(StyleKeys, PaletteAndBackgroundOfEveryStyle) {
  TempDir dir;
  copyDefaultAssets(dir.path());
  const Expected e = expectedFromAssets(dir.path());
  const std::string script = "frames 2; shot " + dir.file("start.png") + "; key t; frames 2; shot " +
                             dir.file("t.png") + "; key m; frames 2; shot " + dir.file("m.png") +
                             "; key p; frames 2; shot " + dir.file("p.png") + "; key m; frames 2; shot " +
                             dir.file("m2.png");
  const RunResult run = runLumivo({"--backend", "headless", "--data", dir.path().string(), "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;

  expectShot(dir.file("start.png"), shotPalette(e.phongPlastic, 63), e.background);  // fadeIn ends at 63
  expectShot(dir.file("t.png"), shotPalette(e.shades, 64), e.texturedBackground);
  expectShot(dir.file("m.png"), shotPalette(e.greyRamp, 64), e.background);
  expectShot(dir.file("p.png"), shotPalette(e.phongPlastic, 64), e.background);
  expectShot(dir.file("m2.png"), shotPalette(e.greyRamp, 64), e.background);
}

TEST(StyleKeys, TheKeyOfTheStyleInForceChangesNothing) {
  TempDir dir;
  copyDefaultAssets(dir.path());
  const Expected e = expectedFromAssets(dir.path());
  // p at the start, t twice: no switch, so the DAC stays as the fade-in or the first t left it.
  const std::string script = "frames 2; key p; frames 2; shot " + dir.file("p.png") +
                             "; key t; frames 2; key t; frames 2; shot " + dir.file("t.png");
  const RunResult run = runLumivo({"--backend", "headless", "--data", dir.path().string(), "--script", script});
  ASSERT_EQ(run.status, 0) << run.err;
  expectShot(dir.file("p.png"), shotPalette(e.phongPlastic, 63), e.background);
  expectShot(dir.file("t.png"), shotPalette(e.shades, 64), e.texturedBackground);
}

}  // namespace
