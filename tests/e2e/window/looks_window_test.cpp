// The looks in the window on a virtual X display, drawn through OpenGL (Mesa on the CPU
// there): crt against the same look drawn on the CPU for F12, with its 400 beam lines
// measured; square as an exact whole multiple of the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <memory>

#include "support/processes.h"
#include "support/rgb_png.h"
#include "support/run_lumivo.h"
#include "support/scanlines.h"
#include "x_session.h"

namespace {

constexpr int kStartSeconds = 60;
constexpr int kWaitMs = 60000;

class LookWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb") || !onPath("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed for the window tests (Debian packages xvfb, xdotool)";
    const RunResult probe = runCommand({LUMIVO_BINARY, "--backend", "window"}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    if (probe.err.find("no window backend") != std::string::npos) GTEST_SKIP() << "this build has no window backend";
    display = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display->ready()) << "Xvfb did not start";
    x = std::make_unique<XSession>(display->name());
  }

  // The program in a window, paused on the first pass of the frame loop.
  void startPaused(const std::vector<std::string>& options) {
    std::vector<std::string> argv{LUMIVO_BINARY, "--backend", "window"};
    argv.insert(argv.end(), options.begin(), options.end());
    BackgroundProcess::Setup setup;
    setup.environment = {display->environment(), "XDG_STATE_HOME=" + dir.path().string()};
    // Mesa's GL keeps memory to the end of the process, and its stacks are seen only with
    // full unwinding on every allocation, which makes llvmpipe's crt too slow to wait for
    // under the sanitizers: the leak check of the window is window_test's, here it is off.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setup.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    setup.directory = dir.path();
    setup.outFile = dir.file("out.txt");
    setup.errFile = dir.file("err.txt");
    lumivo = std::make_unique<BackgroundProcess>(argv, setup);
    ASSERT_TRUE(lumivo->started());
    window = x->waitForWindow("Lumivo", kStartSeconds);
    ASSERT_NE(window, 0u) << "no window appeared; stderr: " << readText(dir.file("err.txt"));
    ASSERT_TRUE(eventually([&] { return out().find("Press a key to start demo") != std::string::npos; }, kWaitMs));
    ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  }

  // F12, waited for until the program says it wrote this shot.
  void screenshot(const std::string& path) {
    ASSERT_TRUE(x->keys(window, {"F12"}));
    ASSERT_TRUE(eventually([&] { return out().find("screenshot written to " + path) != std::string::npos; },
                           kWaitMs))
        << out() << readText(dir.file("err.txt"));
  }

  void quit() {
    lumivo->signal(SIGINT);
    EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  }

  std::string out() const { return readText(dir.file("out.txt")); }

  TempDir dir;
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<XSession> x;
  std::unique_ptr<BackgroundProcess> lumivo;
  unsigned long window = 0;
};

// The mean and the largest difference of two pictures of the same size, over every channel.
struct Difference {
  double mean = 1e9;
  int largest = 255;
};

Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return {};
  Difference d{0, 0};
  for (size_t i = 0; i < a.size(); ++i) {
    const int step = std::abs(int(a[i]) - int(b[i]));
    d.mean += step;
    d.largest = std::max(d.largest, step);
  }
  d.mean /= double(a.size());
  return d;
}

}  // namespace

TEST_F(LookWindow, CrtIsTheCpuLookDrawnByOpenGlWithItsBeamLinesAt1280x960And640x480) {
  struct Case {
    const char* scale;
    const char* size;
    int width, height;
    double darkest;  // the rows between the lines at most this share of the rows at them
  };
  for (const Case& c : {Case{"4", "1280x960", 1280, 960, 0.8}, Case{"2", "640x480", 640, 480, 0.97}}) {
    SCOPED_TRACE(c.size);
    TempDir shots;
    const std::string drawn = shots.file("pass1-crt.png");
    const RunResult headless = runLumivo({"--backend", "headless", "--shot-look", "crt", "--shot-size", c.size,
                                          "--script", "key x; frames 1; shot " + drawn});
    ASSERT_EQ(headless.status, 0) << headless.err;
    const RgbPng cpu = readRgbPng(drawn);
    ASSERT_EQ(cpu.width, c.width);
    startPaused({"--look", "crt", "--scale", c.scale, "--shot-size", c.size, "--shot-dir", shots.path().string()});
    RgbImage shown;
    Difference last;
    // Once the window has drawn the paused pass, it matches the CPU's drawing closely.
    EXPECT_TRUE(eventually(
        [&] {
          shown = x->capture(window);
          return (last = differenceOf(shown.rgb, cpu.rgb)).mean < 1.0 && last.largest <= 24;
        },
        kWaitMs, 200))
        << "window " << shown.width << " x " << shown.height << ", mean difference " << last.mean << ", largest "
        << last.largest;
    const ScanlinePattern pattern = scanlinePattern(shown.rgb, shown.width, shown.height, 0, shown.height);
    EXPECT_LT(pattern.gapRows, pattern.beamRows * c.darkest) << pattern.describe();
    EXPECT_GT(pattern.beamRows, 8) << "a picture, not a black window: " << pattern.describe();
    // F12 takes the shot as the window shows it: the look drawn on the CPU.
    screenshot(shots.file("lumivo-0001.png"));
    EXPECT_EQ(readBytes(shots.file("lumivo-0001.png")), readBytes(drawn));
    EXPECT_EQ(readText(dir.file("err.txt")).find("no OpenGL context"), std::string::npos) << readText(dir.file("err.txt"));
    quit();
  }
}

TEST_F(LookWindow, SquareIsTheScreenAtAWholeMultipleAndF12TakesItAsShownAndRawWhenAsked) {
  const RunResult headless = runLumivo({"--backend", "headless", "--script",
                                        "key x; frames 1; shot " + dir.file("pass1.png")});
  ASSERT_EQ(headless.status, 0) << headless.err;
  const RunResult fourThree = runLumivo({"--backend", "headless", "--shot-size", "1280x960", "--script",
                                         "key x; frames 1; shot " + dir.file("pass1-4x3.png")});
  ASSERT_EQ(fourThree.status, 0) << fourThree.err;
  const IndexedPng pass1 = readIndexedPng(dir.file("pass1.png"));
  startPaused({"--look", "square", "--scale", "4", "--shot-look", "raw", "--shot-size", "1280x960", "--shot-dir",
               dir.path().string()});
  // 1280 x 960: the screen 4 times over, 1280 x 800, with 80 black rows above and below.
  long wrong = 0;
  RgbImage shown;
  EXPECT_TRUE(eventually(
      [&] {
        shown = x->capture(window);
        if (shown.width != 1280 || shown.height != 960) return false;
        wrong = 0;
        for (int y = 0; y < 960; ++y)
          for (int xx = 0; xx < 1280; ++xx) {
            const bool inside = y >= 80 && y < 880;
            const uint8_t* expected =
                inside ? &pass1.palette[size_t(pass1.pixels[size_t((y - 80) / 4) * 320 + size_t(xx / 4)]) * 3] : nullptr;
            for (int ch = 0; ch < 3; ++ch)
              wrong += shown.rgb[(size_t(y) * 1280 + size_t(xx)) * 3 + size_t(ch)] != (expected ? expected[ch] : 0);
          }
        return wrong == 0;
      },
      kWaitMs, 200))
      << wrong << " channels differ; window " << shown.width << " x " << shown.height;
  // F12: the shot as displayed, then the raw one beside it.
  screenshot(dir.file("lumivo-0002.png"));
  const RgbPng asShown = readRgbPng(dir.file("lumivo-0001.png"));
  EXPECT_EQ(asShown.rgb, shown.rgb) << "the square shot is what the window shows";
  EXPECT_EQ(readBytes(dir.file("lumivo-0002.png")), readBytes(dir.file("pass1-4x3.png")))
      << "the plain shot, in --shot-size";
  quit();
}
