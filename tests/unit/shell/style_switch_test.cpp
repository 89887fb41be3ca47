// The three style switches and their thirteen steps, on the emulated PC.
#include "shell/style_switch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "assets/images.h"
#include "platform/buffers.h"
#include "frame/palette.h"
#include "platform/pc.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/program_services.h"
#include "machine/pc/pc_hardware.h"
#include "assets/object.h"
#include "shading/background_remap.h"
#include "shading/maps.h"
#include "shading/palettes.h"
#include "shading/shade_table.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"
#include "support/run_lumivo.h"

namespace {

// What the program had done by the time each vertical retrace began.
struct Snapshot {
  std::vector<uint8_t> dac;
  std::vector<uint8_t> screen;
  Palette* palette;
  RenderStyle style;
};

class RecordingBackend : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
  void retraceBegan() override {
    if (!recording) return;
    const uint8_t* dac = machine::dac();
    retraces.push_back({std::vector<uint8_t>(dac, dac + 768),
                        std::vector<uint8_t>(machine::videoRam, machine::videoRam + kScreenBytes), state::demo.currentPalette,
                        state::demo.view.renderStyle});
  }
  bool recording = false;
  std::vector<Snapshot> retraces;
};

std::vector<uint8_t> backgroundImage() {
  std::vector<uint8_t> image(kScreenBytes);
  for (uint32_t o = 0; o < kScreenBytes; ++o) image[o] = static_cast<uint8_t>(o % 320 + o / 320 * 3);
  return image;
}

std::vector<uint8_t> reflectionImage(uint8_t seed) {
  std::vector<uint8_t> image(kBlockSize);
  for (uint32_t o = 0; o < kBlockSize; ++o) image[o] = static_cast<uint8_t>(o * 7 + o / 256 + seed);
  return image;
}

bool equalBytes(const uint8_t* a, const std::vector<uint8_t>& b) { return std::memcmp(a, b.data(), b.size()) == 0; }

std::vector<uint8_t> paletteBytes(const Palette& p) {
  return std::vector<uint8_t>(&p.entry[0].red, &p.entry[0].red + 768);
}

class StyleSwitch : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(&clock, &backend);
    machine::reset();
    machine::setDataDirectory(dir.path().string());
    machine::setVideoMode(0x13);
    attachTestBuffers();
    writeBytes(dir.file("zolte.raw"), backgroundImage());
    writeBytes(dir.file("refmap.raw"), reflectionImage(0));

    for (int t = 0; t < 32; ++t)
      state::tables.texturePalette[t] = {static_cast<uint8_t>(t * 2), static_cast<uint8_t>(t), static_cast<uint8_t>(63 - t)};
    buildColourList(state::tables, state::scratchArea.colourList);
    buildTexturePalette(state::tables, state::scratchArea.colourList);

    // A visible DAC and screen before the switch, an old style, no object.
    for (int i = 0; i < 256; ++i) oldPalette.entry[i] = {33, 22, 11};
    state::demo.currentPalette = &oldPalette;
    uploadPaletteFull(oldPalette);
    std::memset(videoMemory, 0x5A, kScreenBytes);
    state::demo.view.renderStyle = static_cast<RenderStyle>(7);
    state::object.vertexCount = 0;
    state::object.faceCount = 0;
    state::demo.rects.frameRect = fullScreenRect;
    state::demo.rects.blitRect = fullScreenRect;
    waitRetrace();  // the switch starts between two retraces
    backend.recording = true;
  }
  void TearDown() override {
    state::demo.currentPalette = &state::tables.stylePalette;
    state::demo.view.renderStyle = PhongPlastic;
    machine::attach(nullptr, nullptr);
  }

  // The end of a switch: the old frame at the first wait, black from the second, the new
  // frame on the screen at the third; the palette reference changes only at the end.
  void expectBlackedOutSwitch(Palette* newPalette, RenderStyle style) {
    ASSERT_EQ(backend.retraces.size(), 3u);
    const std::vector<uint8_t> black(768, 0);
    const std::vector<uint8_t> oldScreen(kScreenBytes, 0x5A);
    EXPECT_EQ(backend.retraces[0].dac, paletteBytes(oldPalette));
    EXPECT_EQ(backend.retraces[0].screen, oldScreen);
    EXPECT_EQ(backend.retraces[1].dac, black);
    EXPECT_EQ(backend.retraces[1].screen, oldScreen);
    EXPECT_EQ(backend.retraces[2].dac, black);
    EXPECT_TRUE(equalBytes(state::buffers.drawBuffer, backend.retraces[2].screen));
    for (const Snapshot& s : backend.retraces) {
      EXPECT_EQ(s.palette, &oldPalette);
      EXPECT_EQ(s.style, style);
    }
    EXPECT_EQ(std::vector<uint8_t>(machine::dac(), machine::dac() + 768), black);
    EXPECT_EQ(state::demo.currentPalette, newPalette);
    EXPECT_EQ(state::demo.view.renderStyle, style);
    EXPECT_TRUE(std::memcmp(videoMemory, state::buffers.drawBuffer, kScreenBytes) == 0);
  }

  machine::VirtualClock clock;
  RecordingBackend backend;
  TempDir dir;
  Palette oldPalette;
};

TEST_F(StyleSwitch, PhongPlasticBuildsItsPaletteAndPhongMapBehindABlackDac) {
  selectPhongPlastic();
  expectBlackedOutSwitch(&state::tables.stylePalette, PhongPlastic);
  EXPECT_TRUE(equalBytes(state::buffers.backgroundBuffer, backgroundImage()));
  EXPECT_TRUE(equalBytes(state::buffers.drawBuffer, backgroundImage()));  // no object: the background alone
  const Rgb e249 = state::tables.stylePalette.entry[249];
  EXPECT_EQ(e249.red, 63);
  EXPECT_EQ(e249.green, 35);
  EXPECT_EQ(e249.blue, 52);
  EXPECT_EQ(state::buffers.envMap[127 * 256 + 127], 254);
  EXPECT_EQ(state::buffers.envMap[1 * 256 + 127], 2);
  EXPECT_EQ(state::buffers.envMap[0], 0);
}

TEST_F(StyleSwitch, MetalShowsTheReflectionImageThroughTheGreyRamp) {
  selectMetal();
  expectBlackedOutSwitch(&state::tables.stylePalette, Metal);
  EXPECT_TRUE(equalBytes(state::buffers.drawBuffer, backgroundImage()));
  EXPECT_TRUE(equalBytes(state::buffers.envMap, reflectionImage(0)));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(state::tables.stylePalette.entry[i].green, i >> 2);
}

TEST_F(StyleSwitch, PhongTextureRemapsTheBackgroundThroughRow30AndKeepsTheStylePalette) {
  buildGreyRamp(state::tables.stylePalette);
  const Palette before = state::tables.stylePalette;
  selectPhongTexture();
  expectBlackedOutSwitch(&state::tables.shadePalette, PhongTexture);
  const std::vector<uint8_t> source = backgroundImage();
  for (uint32_t o = 0; o < kScreenBytes; ++o) {
    ASSERT_EQ(state::buffers.backgroundBuffer[o], state::tables.ShadeTable[30 * 128 + (source[o] >> 1)]) << o;
    ASSERT_EQ(state::buffers.drawBuffer[o], state::buffers.backgroundBuffer[o]) << o;
  }
  EXPECT_EQ(state::buffers.envMap[127 * 256 + 127], 127);
  EXPECT_EQ(state::buffers.envMap[1 * 256 + 127], 0);
  EXPECT_EQ(std::memcmp(&before, &state::tables.stylePalette, sizeof before), 0);
}

TEST_F(StyleSwitch, EveryTexturedSwitchRemapsAFreshlyLoadedBackground) {
  selectPhongTexture();
  selectMetal();
  EXPECT_TRUE(equalBytes(state::buffers.backgroundBuffer, backgroundImage()));
  selectPhongTexture();
  selectPhongTexture();  // a second run in a row still starts from the file
  const std::vector<uint8_t> source = backgroundImage();
  for (uint32_t o = 0; o < kScreenBytes; ++o) ASSERT_EQ(state::buffers.backgroundBuffer[o], state::tables.ShadeTable[30 * 128 + (source[o] >> 1)]);
}

TEST_F(StyleSwitch, MetalRereadsTheReflectionImageEveryTime) {
  selectMetal();
  EXPECT_TRUE(equalBytes(state::buffers.envMap, reflectionImage(0)));
  const Palette ramp = state::tables.stylePalette;
  writeBytes(dir.file("refmap.raw"), reflectionImage(99));
  selectPhongPlastic();
  selectMetal();
  EXPECT_TRUE(equalBytes(state::buffers.envMap, reflectionImage(99)));
  EXPECT_EQ(std::memcmp(&ramp, &state::tables.stylePalette, sizeof ramp), 0);
}

TEST_F(StyleSwitch, ASwitchToTheStyleInForceStillRunsEveryStep) {
  selectMetal();
  backend.retraces.clear();
  std::memset(videoMemory, 0x5A, kScreenBytes);
  uploadPaletteFull(state::tables.stylePalette);
  oldPalette = state::tables.stylePalette;
  state::demo.currentPalette = &oldPalette;
  std::memset(state::buffers.envMap, 0, kBlockSize);
  selectMetal();
  expectBlackedOutSwitch(&state::tables.stylePalette, Metal);
  EXPECT_TRUE(equalBytes(state::buffers.envMap, reflectionImage(0)));
}

TEST(TexturedBackground, NeighbouringGreyValuesShareAShade) {
  attachTestBuffers();
  for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = static_cast<uint8_t>(i * 13 + 5);
  for (uint32_t o = 0; o < kScreenBytes; ++o) state::buffers.backgroundBuffer[o] = static_cast<uint8_t>(o);
  state::buffers.backgroundBuffer[64000] = 77;  // bytes past the image are not remapped
  remapTexturedBackground(state::buffers.backgroundBuffer, state::tables.ShadeTable);
  for (int p = 0; p < 256; ++p) EXPECT_EQ(state::buffers.backgroundBuffer[p], state::tables.ShadeTable[30 * 128 + p / 2]) << p;
  EXPECT_EQ(state::buffers.backgroundBuffer[254], state::buffers.backgroundBuffer[255]);
  EXPECT_EQ(state::buffers.backgroundBuffer[255], state::tables.ShadeTable[30 * 128 + 127]);
  EXPECT_EQ(state::buffers.backgroundBuffer[64000], 77);
}

using StyleSwitchDeathTest = StyleSwitch;

TEST_F(StyleSwitchDeathTest, AMissingImageEndsTheProgramWithTheFatalReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::remove(dir.file("refmap.raw"));
  EXPECT_EXIT(
      selectMetal(), [](int status) { return WIFEXITED(status); }, "");
  std::filesystem::remove(dir.file("zolte.raw"));
  EXPECT_EXIT(
      selectPhongPlastic(), [](int status) { return WIFEXITED(status); }, "");
}

}  // namespace
