// The terminal backend in terminals that draw pixels, on a virtual display, looked at in
// screenshots: xterm as a VT340, with sixel graphics and 256 colour registers, and kitty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>
#include <sstream>

#include <signal.h>
#include <unistd.h>

#include "support/processes.h"
#include "support/run_lumivo.h"
#include "x_session.h"

namespace {

constexpr int kWaitMs = 120000;
constexpr int kColumns = 100;  // the terminal's size in cells
constexpr int kRows = 40;
// The terminal's background: a green of no style's palette, so that the picture stands out.
constexpr uint8_t kBackground[3] = {0, 255, 0};

bool isBackground(const uint8_t* rgb) { return std::equal(rgb, rgb + 3, kBackground); }

struct PictureSeen {
  int left = 0, top = 0, width = 0, height = 0;  // the box of everything but the background
  double inPalette = 0;    // share of its pixels in a colour of the frame (within the sixel's percent steps)
  double coverage = 0;     // share of the frame's colours found in it
  int distinctColumns = 0; // columns of pixels that differ from every other column
  std::string describe() const {
    return std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(left) + "," +
           std::to_string(top) + ", " + std::to_string(inPalette * 100) + "% in the frame's colours, " +
           std::to_string(coverage * 100) + "% of them seen, " + std::to_string(distinctColumns) + " distinct columns";
  }
};

// palette: the colours of the frame, each once, red, green, blue each.
PictureSeen lookAt(const RgbImage& shot, const std::vector<uint8_t>& palette) {
  PictureSeen seen;
  int right = -1, bottom = -1, left = shot.width, top = shot.height;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (!isBackground(&shot.rgb[(size_t(y) * shot.width + x) * 3])) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return seen;
  seen = {left, top, right - left + 1, bottom - top + 1};
  // Each colour of the picture, and how many of its pixels have it.
  std::map<uint32_t, long> colours;
  std::set<std::vector<uint8_t>> columns;
  for (int x = left; x <= right; ++x) {
    std::vector<uint8_t> column;
    for (int y = top; y <= bottom; ++y) {
      const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
      column.insert(column.end(), p, p + 3);
      ++colours[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
    columns.insert(column);
  }
  const auto near = [](uint32_t a, const uint8_t* b) {
    return std::abs(int(a >> 16) - b[0]) <= 3 && std::abs(int((a >> 8) & 0xFF) - b[1]) <= 3 &&
           std::abs(int(a & 0xFF) - b[2]) <= 3;
  };
  long matching = 0;
  std::vector<bool> found(palette.size() / 3);
  for (const auto& [colour, count] : colours) {
    bool matched = false;
    for (size_t i = 0; i < found.size(); ++i)
      if (near(colour, &palette[i * 3])) matched = found[i] = true;
    if (matched) matching += count;
  }
  seen.inPalette = double(matching) / (double(seen.width) * seen.height);
  seen.distinctColumns = int(columns.size());
  seen.coverage = found.empty() ? 0 : double(std::count(found.begin(), found.end(), true)) / double(found.size());
  return seen;
}

// The first child of the first child of a process (xterm's shell's program).
pid_t grandchild(pid_t pid) {
  for (int generation = 0; generation < 2; ++generation) {
    std::istringstream children(readText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    if (!(children >> pid)) return 0;
  }
  return pid;
}

class TerminalPixels : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb") || !onPath("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed to see pixels in a terminal (Debian packages xvfb, xdotool)";
    display = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display->ready()) << "Xvfb did not start";
    x = std::make_unique<XSession>(display->name());
    // The colours of a frame of the loop in the first style, from a run without a screen.
    const RunResult run = runLumivo({"--backend", "headless", "--script", "key x; frames 300; shot " + dir.file("p.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    const IndexedPng frame = readIndexedPng(dir.file("p.png"));
    ASSERT_EQ(frame.palette.size(), 768u);
    std::set<std::vector<uint8_t>> colours;
    for (uint8_t index : frame.pixels)
      colours.insert(std::vector<uint8_t>(&frame.palette[size_t(index) * 3], &frame.palette[size_t(index) * 3] + 3));
    for (const std::vector<uint8_t>& colour : colours) palette.insert(palette.end(), colour.begin(), colour.end());
  }

  enum class Terminal { Xterm, Kitty };

  // The terminal runs the demo, then waits, so that it can be looked at after the program
  // ended: xterm as a VT340 with 256 colour registers, or kitty (drawing without a GPU).
  void start(const std::string& options, Terminal terminal = Terminal::Xterm) {
    // A title of its own each time: the last terminal's window may not be gone yet.
    const std::string title = "lumivo-pixels-" + std::to_string(::getpid()) + "-" + std::to_string(++starts);
    const std::string command = std::string(LUMIVO_BINARY) + " --backend terminal " + options + "; sleep 600";
    BackgroundProcess::Setup setup;
    setup.environment = {display->environment(), "TMUX=", "LIBGL_ALWAYS_SOFTWARE=1"};
    setup.errFile = dir.file("terminal-err.txt");
    const std::vector<std::string> argv =
        terminal == Terminal::Xterm
            ? std::vector<std::string>{"xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                                       "XTerm*numColorRegisters: 256", "-bg", "#00ff00", "-fg", "#ffffff", "-title",
                                       title, "-geometry",
                                       std::to_string(kColumns) + "x" + std::to_string(kRows) + "+0+0", "-e", "sh",
                                       "-c", command}
            : std::vector<std::string>{"kitty", "--config", "NONE", "-o", "background=#00ff00", "-o",
                                       "foreground=#ffffff", "-o", "initial_window_width=800", "-o",
                                       "initial_window_height=620", "-T", title, "sh", "-c", command};
    terminalProcess = std::make_unique<BackgroundProcess>(argv, setup);
    ASSERT_TRUE(terminalProcess->started());
    window = x->waitForWindow(title, kWaitMs / 1000);
    ASSERT_NE(window, 0u) << readText(dir.file("terminal-err.txt"));
  }

  TempDir dir;
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<XSession> x;
  std::unique_ptr<BackgroundProcess> terminalProcess;
  unsigned long window = 0;
  int starts = 0;
  std::vector<uint8_t> palette;
};

}  // namespace

TEST_F(TerminalPixels, XtermAsAVt340ShowsThePictureInSixelsAtFullResolutionAndIsLeftClean) {
  if (!onPath("xterm")) GTEST_SKIP() << "xterm is not installed (Debian package xterm)";
  // Quitting with q, and ended by SIGTERM (which quits the loop as Esc does): either way
  // the terminal is left with the statistics and nothing of the picture.
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "q");
    start("");
    ASSERT_TRUE(x->keys(window, {"x"}));
    // Once the fade-in is over, the picture is in the frame loop's colours; its columns are
    // the screen's own, not those of cells (a hundred across at most).
    PictureSeen seen;
    ASSERT_TRUE(eventually([&] {
      seen = lookAt(x->capture(window), palette);
      return seen.inPalette > 0.999 && seen.coverage > 0.8 && seen.distinctColumns >= 300;
    }, kWaitMs, 200)) << seen.describe();
    RecordProperty(bySignal ? "picture-before-sigterm" : "picture-before-q", seen.describe());
    EXPECT_LE(std::abs(seen.width * 3 - seen.height * 4), 4) << "4:3: " << seen.describe();
    EXPECT_GE(seen.width, 480) << "as large as the terminal allows: " << seen.describe();
    EXPECT_LE(seen.distinctColumns, 320) << "nothing but the screen's 320 columns: " << seen.describe();
    if (bySignal) {
      const pid_t program = grandchild(terminalProcess->pid());
      ASSERT_GT(program, 0);
      ASSERT_EQ(kill(program, SIGTERM), 0);
    } else {
      ASSERT_TRUE(x->keys(window, {"q"}));
    }
    // The statistics are text in the terminal's own colours: nothing of the picture is left.
    long text = 0, other = 0;
    ASSERT_TRUE(eventually([&] {
      const RgbImage shot = x->capture(window);
      text = other = 0;
      for (size_t i = 0; i < shot.rgb.size(); i += 3) {
        const bool white = shot.rgb[i] == 255 && shot.rgb[i + 1] == 255 && shot.rgb[i + 2] == 255;
        text += white;
        other += !white && !isBackground(&shot.rgb[i]);
      }
      return text > 0 && other == 0;
    }, kWaitMs, 200)) << text << " pixels of text, " << other << " of neither text nor the background";
  }
}

TEST_F(TerminalPixels, BlocksForcedInTheSameTerminalShowCellsOnly) {
  if (!onPath("xterm")) GTEST_SKIP() << "xterm is not installed (Debian package xterm)";
  start("--terminal-pixels blocks");
  ASSERT_TRUE(x->keys(window, {"x"}));
  PictureSeen seen;
  ASSERT_TRUE(eventually([&] {
    seen = lookAt(x->capture(window), palette);
    return seen.width > 400 && seen.inPalette > 0.999 && seen.coverage > 0.8;
  }, kWaitMs, 200)) << seen.describe();
  RecordProperty("picture", seen.describe());
  EXPECT_LE(seen.distinctColumns, kColumns) << seen.describe();
  ASSERT_TRUE(x->keys(window, {"q"}));
}

// kitty answers its graphics query: the picture comes as a PNG, in full colour. Its text
// is smoothed, so after the run the test looks for the picture's magenta, which no blend
// of the green background and the white text has.
TEST_F(TerminalPixels, KittyShowsThePictureThroughItsGraphicsProtocolAndIsLeftClean) {
  if (!onPath("kitty")) GTEST_SKIP() << "kitty is not installed (Debian package kitty)";
  start("", Terminal::Kitty);
  ASSERT_TRUE(x->keys(window, {"x"}));
  PictureSeen seen;
  ASSERT_TRUE(eventually([&] {
    seen = lookAt(x->capture(window), palette);
    return seen.inPalette > 0.999 && seen.coverage > 0.8 && seen.distinctColumns >= 300;
  }, kWaitMs, 200)) << seen.describe();
  RecordProperty("picture", seen.describe());
  EXPECT_LE(std::abs(seen.width * 3 - seen.height * 4), 4) << "4:3: " << seen.describe();
  EXPECT_LE(seen.distinctColumns, 320) << seen.describe();
  ASSERT_TRUE(x->keys(window, {"q"}));
  long magenta = 0;
  ASSERT_TRUE(eventually([&] {
    const RgbImage shot = x->capture(window);
    magenta = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) magenta += shot.rgb[i] > shot.rgb[i + 1] + 16;
    return magenta == 0;
  }, kWaitMs, 200)) << magenta << " pixels of the picture's colours are left";
}
