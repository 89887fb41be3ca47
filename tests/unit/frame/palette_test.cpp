#include <gtest/gtest.h>

#include <cstring>

#include "platform/buffers.h"
#include "frame/palette.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/backend_interface.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"

namespace {

class RetraceCounter : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
  void retraceBegan() override { ++retraces; }
  int retraces = 0;
};

class PaletteTest : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(&clock, &backend);
    machine::reset();
    attachTestBuffers();
    for (int i = 0; i < 256; ++i) palette.entry[i] = {uint8_t(i & 63), uint8_t(63 - (i & 63)), 32};
    state::demo.currentPalette = &palette;
  }
  void TearDown() override { machine::attach(nullptr, nullptr); }

  int uploads(uint64_t before) const { return static_cast<int>((machine::dacVersion() - before) / 768); }

  machine::VirtualClock clock;
  RetraceCounter backend;
  Palette palette{};
};

}  // namespace

TEST_F(PaletteTest, BrightnessScalesEachComponentDown) {
  const struct {
    int16_t brightness;
    uint8_t in, out;
  } cases[] = {{63, 63, 62}, {63, 32, 31}, {63, 1, 0}, {0, 63, 0}, {32, 63, 31}, {1, 63, 0}, {63, 0, 0}};
  for (const auto& c : cases) {
    Palette p{};
    for (auto& e : p.entry) e = {c.in, c.in, c.in};
    uploadPalette(p, c.brightness);
    const uint8_t* dac = machine::dac();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], c.out) << "brightness " << c.brightness << " of " << int(c.in);
  }
}

TEST_F(PaletteTest, FullUploadWritesThePaletteAsItIs) {
  uploadPaletteFull(palette);
  EXPECT_EQ(0, std::memcmp(machine::dac(), &palette, 768));
}

TEST_F(PaletteTest, FadeInTakes64StepsOfThreeRetracesThenAPause) {
  clock.waitUntil(1000);  // between two retraces
  const uint64_t before = machine::dacVersion();
  fadeIn(*state::demo.currentPalette);
  EXPECT_EQ(uploads(before), 64);
  EXPECT_EQ(backend.retraces, 192);
  // The last step is brightness 63, so 63 shows as 62.
  EXPECT_EQ(machine::dac()[63 * 3], 62);
  EXPECT_EQ(clock.nowMicros(), machine::refreshStartMicros(192) + machine::kRetraceMicros + 500000);
}

TEST_F(PaletteTest, FadeOutTakes64StepsOfOneRetraceEndingBlack) {
  clock.waitUntil(1000);
  const uint64_t before = machine::dacVersion();
  fadeOut(*state::demo.currentPalette);
  EXPECT_EQ(uploads(before), 64);
  EXPECT_EQ(backend.retraces, 64);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(machine::dac()[i], 0);
}

TEST_F(PaletteTest, WaitRetraceDuringARetraceWaitsForTheNextOne) {
  waitRetrace();  // the machine starts inside the retrace of refresh 0
  EXPECT_EQ(clock.nowMicros(), machine::refreshStartMicros(1) + machine::kRetraceMicros);
}

TEST_F(PaletteTest, EnterGraphicsClearsTheVisiblePartOfDrawBufferOnly) {
  std::memset(state::buffers.drawBuffer, 7, kBlockSize);
  enterGraphics(*state::demo.currentPalette, state::buffers.drawBuffer);
  EXPECT_EQ(machine::videoMode(), 0x13);
  EXPECT_EQ(state::buffers.drawBuffer[0], 0);
  EXPECT_EQ(state::buffers.drawBuffer[63999], 0);
  EXPECT_EQ(state::buffers.drawBuffer[64000], 7);
  EXPECT_EQ(state::buffers.drawBuffer[65535], 7);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(machine::dac()[i], 0);
  leaveGraphics(*state::demo.currentPalette);
  EXPECT_EQ(machine::videoMode(), 0x03);
  EXPECT_EQ(machine::dac()[7 * 3], 42);
}
