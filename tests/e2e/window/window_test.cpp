// The real program in an SDL2 window on a virtual X display: what the window shows
// (compared with the headless backend's screenshots of the same state, allowing only
// the scaling), the keys typed into it, F12, closing it and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <algorithm>

#include "host/xray/timing_view.h"
#include "host/xray/xray_views.h"
#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "screen_match.h"
#include "support/gif_frames.h"
#include "support/processes.h"
#include "support/rgb_png.h"
#include "support/run_lumivo.h"
#include "x_session.h"

namespace {

constexpr int kStartSeconds = 60;
constexpr int kPictureMs = 60000;  // initialisation, fade-in and a style switch, on a loaded machine
// The bound of any other wait: generous, since a sanitized build on a busy machine can take
// seconds for what takes milliseconds alone; a passing wait ends as soon as its condition holds.
constexpr int kWaitMs = 60000;

const char kPrompt[] = "   Press a key to start demo";
const char kFpsLine[] = "      Average Frames Per Second - ";


bool buildHasWindow() {
  static const bool has = runCommand({LUMIVO_BINARY, "--backend", "window"}, {"DISPLAY=", "WAYLAND_DISPLAY="})
                              .err.find("no window backend") == std::string::npos;
  return has;
}

bool endsWithTheStatistics(const std::string& out);

// The demo in a window on its own virtual display, in its own directory.
class WindowRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb") || !onPath("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed for the window tests (Debian packages xvfb, xdotool)";
    if (!buildHasWindow()) GTEST_SKIP() << "this build has no window backend (LUMIVO_WINDOW is off)";
    display = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display->ready()) << "Xvfb did not start";
    x = std::make_unique<XSession>(display->name());
  }

  // environment: more settings for the program (HOME=...).
  void start(std::vector<std::string> options = {}, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv{LUMIVO_BINARY, "--backend", "window"};
    argv.insert(argv.end(), sizeOptions.begin(), sizeOptions.end());
    argv.insert(argv.end(), options.begin(), options.end());
    BackgroundProcess::Setup setup;
    // the window's place is kept in the test's own directory
    setup.environment = {display->environment(), "XDG_STATE_HOME=" + dir.path().string()};
    setup.environment.insert(setup.environment.end(), environment.begin(), environment.end());
    setup.environment.insert(setup.environment.end(), windowLeakCheckSettings().begin(), windowLeakCheckSettings().end());
    setup.directory = dir.path();
    setup.outFile = dir.file("out.txt");
    setup.errFile = dir.file("err.txt");
    lumivo = std::make_unique<BackgroundProcess>(argv, setup);
    ASSERT_TRUE(lumivo->started());
    window = x->waitForWindow("Lumivo", kStartSeconds);
    ASSERT_NE(window, 0u) << "no window appeared; stderr: " << readText(dir.file("err.txt"));
    ASSERT_TRUE(eventually([&] { return out().find(kPrompt) != std::string::npos; }, kStartSeconds * 1000)) << out();
  }

  std::string out() const { return readText(dir.file("out.txt")); }

  // Quits from the frame loop: the statistics, then a key ends the program with status 0.
  void quitThroughTheStatistics() {
    ASSERT_TRUE(x->keys(window, {"q"}));
    ASSERT_TRUE(eventually([&] { return endsWithTheStatistics(out()); }, kWaitMs)) << out();
    x->keys(window, {"Return"});
    EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  }

  // Waits until the window shows the screen; says what it showed last otherwise.
  ::testing::AssertionResult windowShows(const IndexedPng& screen, int timeoutMs = kPictureMs) {
    ScaledMatch last;
    if (eventually([&] { return showsScaled(last = compareScaled(x->capture(window), screen)); }, timeoutMs, 100))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not show the screen: " << last.describe();
  }

  // Headless screenshots of a state: one script, the shots named in it written to dir.
  IndexedPng headlessShot(const std::string& script, const std::string& name, const std::string& shape = "raw") {
    const RunResult run = runLumivo(
        {"--backend", "headless", "--shot-size", shape, "--script", script + "; shot " + dir.file(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    return readIndexedPng(dir.file(name));
  }

  TempDir dir;
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<XSession> x;
  std::unique_ptr<BackgroundProcess> lumivo;
  std::vector<std::string> sizeOptions = {"--scale", "2"};
  unsigned long window = 0;
};

// The text screen that this text, printed on a cleared console, gives.
IndexedPng textScreenOf(const std::string& text, bool cursorLit = false) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  for (char c : text) machine::putChar(c);
  machine::setEchoToStandardOutput(true);
  const machine::IndexedImage image = machine::captureScreen();
  IndexedPng png;
  png.width = image.width;
  png.height = image.height;
  png.pixels = image.pixels;
  for (int i = 0; i < 256; ++i) png.palette.insert(png.palette.end(), image.palette[i], image.palette[i] + 3);
  // The cursor as the window draws it in its lit half: the cell's two lowest lines.
  const int row = machine::cursorRow(), column = machine::cursorColumn();
  if (cursorLit && row >= 0 && row < 25 && column >= 0 && column < 80) {
    const uint8_t colour = machine::textCells()[row * 80 + column].attribute & 0x0F;
    for (int y = row * 16 + 14; y < row * 16 + 16; ++y)
      for (int x = column * 9; x < column * 9 + 8; ++x) png.pixels[size_t(y) * png.width + x] = colour;
  }
  return png;
}

// Everything printed after the console was cleared for the statistics: "\n\n", two
// credit lines, an empty line, then "   Runtime Stats:".
std::string statisticsScreenText(const std::string& out) {
  size_t at = out.rfind("   Runtime Stats:\n");
  if (at == std::string::npos) return {};
  for (int lineEnds = 0; lineEnds < 5 && at > 0;) lineEnds += out[--at] == '\n';
  return out.substr(at);
}

bool endsWithTheStatistics(const std::string& out) {
  static const std::regex statistics(
      "   Runtime Stats:\n"
      "      Vertices in Object        - [0-9]+\n"
      "      Faces in Object           - [0-9]+\n"
      "      Average Frames Per Second - [0-9]+\\.[0-9]{6}\n\n$");
  return std::regex_search(out, statistics);
}

double averageFps(const std::string& out) {
  const size_t at = out.rfind(kFpsLine);
  return at == std::string::npos ? -1 : std::stod(out.substr(at + sizeof kFpsLine - 1));
}

// Whether the window shows these rows of text (row number, text from column 0) over
// the picture: within each row, up to its last character, every pixel is a grey between
// the black behind the text and its light grey, and at least half as many are lit as
// the font lights (scaled down, thin strokes are blended into the black).
::testing::AssertionResult showsTextRows(const RgbImage& window, const std::vector<std::pair<int, std::string>>& rows) {
  int ax, ay, aw, ah;
  fourThreeArea(window.width, window.height, ax, ay, aw, ah);
  if (aw <= 0) return ::testing::AssertionFailure() << "no window picture";
  std::string text;
  int lastRow = 0;
  for (const auto& [row, line] : rows) {
    for (; lastRow < row; ++lastRow) text += '\n';
    text += line;
  }
  const IndexedPng screen = textScreenOf(text);
  for (const auto& [row, line] : rows) {
    long lit = 0, expectedLit = 0, coloured = 0, pixels = 0;
    for (int sy = row * 16; sy < row * 16 + 16; ++sy)
      for (int sx = 0; sx < int(line.size()) * 9; ++sx) expectedLit += screen.pixels[size_t(sy) * 720 + sx] != 0;
    const int y0 = ay + row * 16 * ah / 400, y1 = ay + (row + 1) * 16 * ah / 400;
    const int x1 = ax + int(line.size()) * 9 * aw / 720;
    for (int y = y0; y < y1; ++y)
      for (int x = ax; x < x1; ++x) {
        const uint8_t* p = &window.rgb[(size_t(y) * window.width + x) * 3];
        ++pixels;
        if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 8 || p[0] > 0xB0) ++coloured;
        if (p[0] >= 0x40) ++lit;
      }
    const double scale = double(aw) * ah / (720.0 * 400.0);
    if (coloured > 0 || double(lit) < double(expectedLit) * scale / 2)
      return ::testing::AssertionFailure() << "row " << row << " '" << line << "': " << coloured << " of " << pixels
                                           << " pixels are not the text's greys, " << lit << " lit of about "
                                           << long(double(expectedLit) * scale);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// A start with a file missing from the data folder that fails in mode 13h: the message
// stands over the picture until a key, and the program's last line is closed.
class WindowFailureRun : public WindowRun {
 protected:
  void failsShowingTheMessage(const char* missing, const std::vector<std::string>& keysInTheLoop) {
    TempDir data;
    copyDefaultAssets(data.path(), {missing});
    start({"--data", data.path().string()});
    // A key typed ahead would answer the failure's prompt: the rotation is stopped only when a loop key follows.
    ASSERT_TRUE(x->keys(window, keysInTheLoop.empty() ? std::vector<std::string>{"x"} : std::vector<std::string>{"x", "space"}));
    if (!keysInTheLoop.empty()) {
      // The style key is taken only by the frame loop: it waits for the still object in the window.
      EXPECT_TRUE(windowShows(headlessShot("key x; key space; frames 3", "still.png")));
      ASSERT_TRUE(x->keys(window, keysInTheLoop));
    }
    ASSERT_TRUE(eventually([&] { return out().find("press a key to quit...") != std::string::npos; }, kWaitMs)) << out();
    const std::vector<std::pair<int, std::string>> message{
        {1, std::string("   *** can't open '") + missing + "'"}, {2, "initialization failed. press a key to quit..."}};
    ::testing::AssertionResult shown = ::testing::AssertionFailure();
    EXPECT_TRUE(eventually([&] { return bool(shown = showsTextRows(x->capture(window), message)); }, kWaitMs, 100))
        << shown.message();
    ASSERT_TRUE(x->keys(window, {"Return"}));
    EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(1));
    EXPECT_EQ(out().substr(out().size() - 4), "...\n") << "the program's last line is closed";
  }
};

TEST_F(WindowFailureRun, TheBackgroundMissingShowsItsMessageOverTheBlackPicture) {
  failsShowingTheMessage("zolte.raw", {});
}

TEST_F(WindowFailureRun, TheReflectionMissingShowsItsMessageOverTheObjectAfterM) {
  failsShowingTheMessage("refmap.raw", {"m"});
}

TEST_F(WindowRun, ShowsTheBannerTheObjectAndTheStatisticsAndTakesTheKeys) {
  // Rotation stopped in the first pass, then phong texture, bump mapping, dots: every
  // picture after that is the same in the window as in a headless run.
  const std::string keysToBump = "key x; key space; key t; key b; frames 5";
  const IndexedPng bump = headlessShot(keysToBump, "bump.png");
  const IndexedPng dots = headlessShot(keysToBump + "; key s; frames 5", "dots.png");
  start({"--shot-size", "raw", "--shot-dir", dir.path().string()});

  // F12 on the banner (raw, as asked): the text screen as an indexed PNG, its text beside it, and where on stdout.
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return out().find("lumivo: screenshot written to ") != std::string::npos; }, kWaitMs));
  EXPECT_NE(out().find(dir.file("lumivo-0001.png")), std::string::npos) << out();
  EXPECT_NE(out().find("   Press a key to start demo\nlumivo: screenshot written to "), std::string::npos) << out();
  const std::string bannerText = readText(dir.file("lumivo-0001.txt"));
  EXPECT_NE(bannerText.find("   Lumivo.Exe (Needs around 540 kb of free memory)\n"), std::string::npos) << bannerText;
  EXPECT_NE(bannerText.find("      'q' or 'esc' to quit.\n"), std::string::npos) << bannerText;
  EXPECT_NE(bannerText.find("   Press a key to start demo\n"), std::string::npos) << bannerText;
  const IndexedPng banner = readIndexedPng(dir.file("lumivo-0001.png"));
  ASSERT_EQ(banner.width, 720);
  ASSERT_EQ(banner.height, 400);
  EXPECT_TRUE(windowShows(banner));

  // The start key, space, a style key and b, typed at once: the last three wait through
  // the initialisation and are handled in the first three passes of the loop.
  ASSERT_TRUE(x->keys(window, {"x", "space", "t", "b"}));
  EXPECT_TRUE(windowShows(bump));
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("lumivo-0002.png")); }, kWaitMs));
  const IndexedPng f12 = readIndexedPng(dir.file("lumivo-0002.png"));
  EXPECT_EQ(f12.pixels, bump.pixels) << "F12 writes what the headless shot writes";
  EXPECT_EQ(f12.palette, bump.palette);

  ASSERT_TRUE(x->keys(window, {"s"}));
  EXPECT_TRUE(windowShows(dots));

  // q: fade-out, text mode, the statistics on stdout and in the window, which stays until a key.
  ASSERT_TRUE(x->keys(window, {"q"}));
  ASSERT_TRUE(eventually([&] { return endsWithTheStatistics(out()); }, 60000)) << out();
  const auto printed = std::chrono::steady_clock::now();
  // The cursor blinks: a busy machine's looks can fall in step with its lit half.
  const std::string statistics = statisticsScreenText(out());
  const IndexedPng dark = textScreenOf(statistics), lit = textScreenOf(statistics, true);
  ScaledMatch last;
  EXPECT_TRUE(eventually([&] {
    const RgbImage shown = x->capture(window);
    return showsScaled(last = compareScaled(shown, dark)) || showsScaled(compareScaled(shown, lit));
  }, 4000, 100)) << "the window did not show the statistics: " << last.describe();
  // It stays 5 seconds unless a key ends it (looked at only where this machine was quick enough).
  if (std::chrono::steady_clock::now() - printed < std::chrono::seconds(4)) {
    EXPECT_FALSE(lumivo->waitForExit(0).has_value()) << "the last screen stays until a key";
  }
  x->keys(window, {"Return"});
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  EXPECT_TRUE(endsWithTheStatistics(out())) << out();
  // Paced to the 70 Hz refresh (the style switch counts in the time, not in the frames). The
  // 18.2 Hz tick counter measures a loop of a few seconds only to a tick, several per cent,
  // so the bound tells pacing from none (thousands of passes a second), not 70 from 72.
  EXPECT_GT(averageFps(out()), 0.0);
  EXPECT_LE(averageFps(out()), 80.0);
}

TEST_F(WindowRun, F12WritesThePictureAt43IntoThePicturesFolderByDefault) {
  const std::string home = dir.file("home");
  const std::string pictures = home + "/Pictures";
  std::filesystem::create_directories(pictures);
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  headlessShot("key x; key space; frames 3", "still-4x3.png", "4:3");
  start({}, {"HOME=" + home, "XDG_PICTURES_DIR=", "XDG_CONFIG_HOME=" + dir.file("no-config")});

  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pictures + "/lumivo-0001.txt"); }, kWaitMs)) << out();
  const IndexedPng banner = readIndexedPng(pictures + "/lumivo-0001.png");
  EXPECT_EQ(banner.width, 1440);
  EXPECT_EQ(banner.height, 1080);
  EXPECT_EQ(banner.pixelsPerUnitX, banner.pixelsPerUnitY) << "square pixels";

  ASSERT_TRUE(x->keys(window, {"x", "space"}));
  EXPECT_TRUE(windowShows(still));
  ASSERT_TRUE(x->keys(window, {"F12"}));
  const std::string shot = pictures + "/lumivo-0002.png";
  ASSERT_TRUE(eventually([&] { return out().find("screenshot written to " + shot + "\n") != std::string::npos; }, kWaitMs))
      << out();
  EXPECT_EQ(readBytes(shot), readBytes(dir.file("still-4x3.png"))) << "the headless shot at 4:3, byte for byte";
  EXPECT_FALSE(std::filesystem::exists(dir.file("lumivo-0001.png"))) << "nothing in the current directory";
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

// F12 makes each file new in the folder: a link there, even one to nothing, is skipped,
// and nothing lands where it points.
TEST_F(WindowRun, F12NeverWritesThroughALinkInTheFolder) {
  const std::filesystem::path shots = dir.path() / "shots";
  std::filesystem::create_directories(shots);
  std::filesystem::create_symlink(dir.file("outside.png"), shots / "lumivo-0001.png");
  start({"--shot-dir", shots.string()});
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return out().find("lumivo: screenshot written to ") != std::string::npos; }, kWaitMs));
  EXPECT_NE(out().find("screenshot written to " + (shots / "lumivo-0002.png").string() + "\n"), std::string::npos)
      << out();
  EXPECT_FALSE(std::filesystem::exists(dir.file("outside.png")));
  EXPECT_EQ(readIndexedPng((shots / "lumivo-0002.png").string()).width, 1440);
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
}

TEST_F(WindowRun, F1ShowsThePanelOverThePictureOnlyAndPauseThenStepAdvancesOnePass) {
  headlessShot("key x; frames 1", "pass1.png");
  headlessShot("key x; frames 2", "pass2.png");
  const IndexedPng pass1 = readIndexedPng(dir.file("pass1.png"));
  const IndexedPng pass2 = readIndexedPng(dir.file("pass2.png"));
  ASSERT_NE(pass1.pixels, pass2.pixels) << "the object turns from one pass to the next";
  start({"--shot-size", "raw", "--shot-dir", dir.path().string()});

  // Paused from the banner on: the first pass of the loop stays on the screen.
  ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  EXPECT_TRUE(windowShows(pass1));

  // F1: the panel covers part of the picture in the window, and only there.
  ASSERT_TRUE(x->keys(window, {"F1"}));
  EXPECT_TRUE(eventually([&] { return !showsScaled(compareScaled(x->capture(window), pass1)); }, kWaitMs, 100))
      << "the panel never appeared";
  const RgbImage withPanel = x->capture(window);
  ASSERT_TRUE(x->keys(window, {"F12"}));
  // The path is printed once the file is complete; it exists, half written, before that.
  ASSERT_TRUE(eventually([&] { return out().find("screenshot written to " + dir.file("lumivo-0001.png")) != std::string::npos; },
                         kWaitMs)) << out();
  EXPECT_EQ(readBytes(dir.file("lumivo-0001.png")), readBytes(dir.file("pass1.png")))
      << "the screenshot holds the screen without the panel";
  ASSERT_TRUE(x->keys(window, {"F1"}));
  EXPECT_TRUE(windowShows(pass1)) << "F1 again hides the panel";
  // The lower right corner of the window is the picture all along.
  int ax, ay, aw, ah;
  fourThreeArea(withPanel.width, withPanel.height, ax, ay, aw, ah);
  long differing = 0;
  const RgbImage plain = x->capture(window);
  for (int y = ay + ah * 3 / 4; y < ay + ah; ++y)
    for (int xx = ax + aw * 3 / 4; xx < ax + aw; ++xx)
      for (int c = 0; c < 3; ++c)
        differing += withPanel.rgb[(size_t(y) * withPanel.width + xx) * 3 + c] != plain.rgb[(size_t(y) * plain.width + xx) * 3 + c];
  EXPECT_EQ(differing, 0) << "the panel stays at the top left";

  // F10: one pass and no more.
  ASSERT_TRUE(x->keys(window, {"F10"}));
  EXPECT_TRUE(windowShows(pass2));
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("lumivo-0002.png")); }, kWaitMs));
  EXPECT_EQ(readBytes(dir.file("lumivo-0002.png")), readBytes(dir.file("pass2.png")));

  // Pause again resumes; the run ends as ever.
  ASSERT_TRUE(x->keys(window, {"Pause"}));
  EXPECT_TRUE(eventually([&] { return !showsScaled(compareScaled(x->capture(window), pass2)); }, kWaitMs, 100))
      << "the object turns again";
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

// Pixels of the window's right half whose red, green and blue pass the test.
template <class Test>
long pixelsWhere(const RgbImage& image, Test test) {
  long n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = image.width / 2; x < image.width; ++x) {
      const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
      n += test(p[0], p[1], p[2]);
    }
  return n;
}

TEST_F(WindowRun, F2ShowsTheXrayViewsBesideThePictureInTurnThenNoneAndShotsStayTheScreen) {
  headlessShot("key x; frames 1", "pass1.png");
  const IndexedPng pass1 = readIndexedPng(dir.file("pass1.png"));
  start({"--shot-size", "raw", "--shot-dir", dir.path().string()});
  ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  EXPECT_TRUE(windowShows(pass1));

  // Each view's caption begins in the same gold; the depth view's near bins are red and
  // its far ones blue, the faces view's front edges green.
  auto gold = [](int r, int g, int b) { return r > 220 && g > 180 && g < 230 && b > 60 && b < 130; };
  auto red = [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; };
  auto blue = [](int r, int, int b) { return b > 180 && r < 120; };
  auto green = [](int r, int g, int b) { return g > 200 && r < 140 && b > 120 && b < 200; };
  ASSERT_TRUE(x->keys(window, {"F2"}));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), gold) > 20; }, kWaitMs, 100))
      << "no view appeared beside the picture";
  EXPECT_TRUE(eventually([&] {
    const RgbImage shown = x->capture(window);
    return pixelsWhere(shown, red) > 50 && pixelsWhere(shown, blue) > 10;
  }, kWaitMs, 100)) << "the depth view shows no near and far faces";
  ASSERT_TRUE(x->keys(window, {"F2"}));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), green) > 200; }, kWaitMs, 100))
      << "the faces view shows no front edges";
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("lumivo-0001.png")); }, kWaitMs));
  EXPECT_EQ(readBytes(dir.file("lumivo-0001.png")), readBytes(dir.file("pass1.png")))
      << "the screenshot holds the screen without the view";

  // The other views, then none: the picture has the whole window again.
  ASSERT_TRUE(x->keys(window, std::vector<std::string>(std::size(host::kXrayViews) - 1, "F2")));
  EXPECT_TRUE(windowShows(pass1)) << "the last F2 hides the views";
  EXPECT_EQ(pixelsWhere(x->capture(window), gold), 0);
  ASSERT_TRUE(x->keys(window, {"Pause"}));
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

// Where the host's view lies in the window, as the window places it: the right half, the
// 640 x 512 view shrunk to fit, centred; and the picture in the 4:3 area of the left half.
struct ViewPlace {
  double x = 0, y = 0, fit = 1;
  int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
};

ViewPlace viewPlace(int width, int height) {
  ViewPlace place;
  const int half = width / 2;
  place.fit = std::min(double(width - half) / 640, double(height) / 512);
  place.x = half + (width - half - 640 * place.fit) / 2;
  place.y = (height - 512 * place.fit) / 2;
  fourThreeArea(half, height, place.pictureX, place.pictureY, place.pictureWidth, place.pictureHeight);
  return place;
}

// The share of the screen's pixels that the slow motion's picture (the view's rows 24..423,
// each screen pixel 2 x 2) shows in another colour, looked at in the middle of each.
double sharePictureDiffers(const RgbImage& shown, const IndexedPng& screen) {
  const ViewPlace at = viewPlace(shown.width, shown.height);
  long differ = 0, looked = 0;
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 320; ++px) {
      const int wx = int(at.x + (2 * px + 1) * at.fit), wy = int(at.y + (24 + 2 * py + 1) * at.fit);
      if (wx < 0 || wy < 0 || wx >= shown.width || wy >= shown.height) continue;
      const uint8_t* seen = &shown.rgb[(size_t(wy) * shown.width + wx) * 3];
      const uint8_t* want = &screen.palette[size_t(screen.pixels[size_t(py) * 320 + px]) * 3];
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && std::abs(int(seen[k]) - int(want[k])) <= 40;
      differ += !same;
      ++looked;
    }
  return looked ? double(differ) / double(looked) : 1.0;
}

// Whether two captures show the same picture in the view beside the screen, sample for sample.
bool samePictureInView(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const ViewPlace at = viewPlace(a.width, a.height);
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 320; ++px) {
      const int wx = int(at.x + (2 * px + 1) * at.fit), wy = int(at.y + (24 + 2 * py + 1) * at.fit);
      if (wx < 0 || wy < 0 || wx >= a.width || wy >= a.height) continue;
      const size_t k = (size_t(wy) * a.width + wx) * 3;
      if (a.rgb[k] != b.rgb[k] || a.rgb[k + 1] != b.rgb[k + 1] || a.rgb[k + 2] != b.rgb[k + 2]) return false;
    }
  return true;
}

TEST_F(WindowRun, F3ReplaysTheFrameFaceByFaceBesideThePictureEndsWithTheWholeFrameAndStopsOnF3) {
  headlessShot("key x; frames 1", "pass1.png");
  const IndexedPng pass1 = readIndexedPng(dir.file("pass1.png"));
  start({"--shot-size", "raw", "--shot-dir", dir.path().string()});
  ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  ASSERT_TRUE(windowShows(pass1));
  auto gold = [](int r, int g, int b) { return r > 220 && g > 180 && g < 230 && b > 60 && b < 130; };

  // Slower at once: 16 faces a second, so that the start is seen without the object.
  ASSERT_TRUE(x->keys(window, {"F3", "F4", "F4"}));
  ASSERT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), gold) > 20; }, kWaitMs, 50))
      << "no slow motion appeared beside the picture";
  const double early = sharePictureDiffers(x->capture(window), pass1);
  EXPECT_GT(early, 0.05) << "the replay began with most of the object drawn";
  // It moves on by itself: the picture comes nearer to the frame.
  double later = early;
  EXPECT_TRUE(eventually([&] { return (later = sharePictureDiffers(x->capture(window), pass1)) < early - 0.01; },
                         kWaitMs, 100)) << "the replay does not move on: " << early << " then " << later;
  // Faster, to the end: the whole frame as the screen holds it.
  ASSERT_TRUE(x->keys(window, {"F5", "F5", "F5", "F5", "F5", "F5", "F5", "F5"}));
  double last = 1;
  EXPECT_TRUE(eventually([&] { return (last = sharePictureDiffers(x->capture(window), pass1)) < 0.01; }, kWaitMs, 100))
      << "the replay's end is not the frame: " << last << " of its pixels differ";

  // F7 takes faces away (and holds), F8 puts them back: the view's picture, sample for
  // sample, leaves the whole frame and comes back to it.
  // The replay has ended once its picture stands still, for a second: on a busy machine
  // the window may not be drawn again for a while, so two looks alike say little.
  RgbImage whole = x->capture(window);
  int stillFor = 0;
  ASSERT_TRUE(eventually([&] {
    const RgbImage now = x->capture(window);
    stillFor = samePictureInView(now, whole) ? stillFor + 1 : 0;
    whole = now;
    return stillFor >= 4;
  }, kWaitMs, 250)) << "the replay's picture never stood still";
  const std::vector<std::string> back(30, "F7"), on(30, "F8");
  ASSERT_TRUE(x->keys(window, back));
  EXPECT_TRUE(eventually([&] { return !samePictureInView(x->capture(window), whole); }, kWaitMs, 100))
      << "F7 took no face away";
  ASSERT_TRUE(x->keys(window, on));
  EXPECT_TRUE(eventually([&] { return samePictureInView(x->capture(window), whole); }, kWaitMs, 100))
      << "F8 did not put the faces back";

  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir.file("lumivo-0001.png")); }, kWaitMs));
  EXPECT_EQ(readBytes(dir.file("lumivo-0001.png")), readBytes(dir.file("pass1.png")))
      << "the screenshot holds the screen without the view";

  // F3 again: the view goes, and the run stays paused as it was before.
  ASSERT_TRUE(x->keys(window, {"F3"}));
  EXPECT_TRUE(windowShows(pass1)) << "the slow motion did not stop";
  EXPECT_EQ(pixelsWhere(x->capture(window), gold), 0);
  ASSERT_TRUE(x->keys(window, {"Pause"}));
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

// The screenshots kept of the window with each X-ray view on; LUMIVO_REGENERATE_GOLDEN=1
// writes them again.
std::string keptViewShot(const std::string& view) {
  return std::string(LUMIVO_SOURCE_DIR) + "/tests/e2e/window/screenshots/xray-" + view + ".png";
}

// A rectangle of view pixels: x, y, width, height.
struct ViewPart {
  int x, y, width, height;
};

// Whether the window shows these parts of the view as the image has them, pixel for
// pixel, the view at its own size; the image is a view file (at 0, 0) or a whole
// window's screenshot (the view where the window places it).
::testing::AssertionResult showsViewParts(const RgbImage& shown, const RgbPng& image, const std::vector<ViewPart>& parts) {
  const ViewPlace at = viewPlace(shown.width, shown.height);
  if (at.fit != 1) return ::testing::AssertionFailure() << "the view is not at its own size: " << at.fit;
  const bool whole = image.width == shown.width && image.height == shown.height;
  if (!whole && (image.width != host::kViewWidth || image.height != host::kViewHeight))
    return ::testing::AssertionFailure() << "an image of " << image.width << " x " << image.height;
  const int ix = whole ? int(at.x) : 0, iy = whole ? int(at.y) : 0;
  for (const ViewPart& part : parts)
    for (int y = part.y; y < part.y + part.height; ++y)
      for (int x = part.x; x < part.x + part.width; ++x) {
        const uint8_t* seen = &shown.rgb[(size_t(int(at.y) + y) * shown.width + size_t(int(at.x) + x)) * 3];
        const uint8_t* want = &image.rgb[(size_t(iy + y) * image.width + size_t(ix + x)) * 3];
        if (seen[0] != want[0] || seen[1] != want[1] || seen[2] != want[2])
          return ::testing::AssertionFailure() << "view pixel " << x << ", " << y << " differs";
      }
  return ::testing::AssertionSuccess();
}

TEST_F(WindowRun, EachXrayViewIsShownAtItsOwnSizeAsItsFileAndTheKeptScreenshotHaveIt) {
  // Four times the screen's size: the view's half of the window has room for the view at its own size.
  sizeOptions = {"--scale", "4"};
  const RunResult xray = runLumivo({"--backend", "headless", "--script", "key x; frames 1; xray " + dir.file("still")});
  ASSERT_EQ(xray.status, 0) << xray.err;
  const IndexedPng pass1 = headlessShot("key x; frames 1", "pass1.png");
  start();
  ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  ASSERT_TRUE(windowShows(pass1));
  const char* regenerate = std::getenv("LUMIVO_REGENERATE_GOLDEN");
  const std::vector<ViewPart> wholeView{{0, 0, host::kViewWidth, host::kViewHeight}};
  // The timing view's figures are of the moment; its caption and legend are not.
  const std::vector<ViewPart> timingLayout{
      {0, 0, host::kViewWidth, host::kTimingCaptionHeight},
      {host::kTimingLegendX, host::kTimingLegendY, host::kTimingLegendWidth, host::kTimingLegendHeight}};
  for (host::XrayView view : host::kXrayViews) {
    const std::string name = host::xrayViewName(view);
    SCOPED_TRACE(name);
    const bool timing = view == host::XrayView::Timing;
    const std::vector<ViewPart>& parts = timing ? timingLayout : wholeView;
    const RgbPng file = readRgbPng(dir.file("still-" + name + ".png"));
    ASSERT_TRUE(x->keys(window, {"F2"}));
    RgbImage shown;
    ::testing::AssertionResult same = ::testing::AssertionFailure();
    EXPECT_TRUE(eventually([&] { return bool(same = showsViewParts(shown = x->capture(window), file, parts)); },
                           kWaitMs, 100)) << "the window does not show still-" << name << ".png: " << same.message();
    if (timing) {
      // Running again: the frames' bars come until they fill the plot, the oldest (the
      // leftmost) too; the caption and the legend stay.
      ASSERT_TRUE(x->keys(window, {"Pause"}));
      const ViewPlace at = viewPlace(shown.width, shown.height);
      const uint32_t walk = host::stageColour(Stage::Walk);
      auto oldestBarHasTheWalk = [&](const RgbImage& s) {
        for (int y = host::kTimingPlotY; y < host::kTimingPlotY + host::kTimingPlotHeight; ++y) {
          const int px = host::kTimingPlotX + 1;
          const uint8_t* p = &s.rgb[(size_t(int(at.y) + y) * s.width + size_t(int(at.x) + px)) * 3];
          if ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) == walk) return true;
        }
        return false;
      };
      EXPECT_TRUE(eventually([&] { return oldestBarHasTheWalk(shown = x->capture(window)); }, kWaitMs, 100))
          << "the frames timed do not fill the plot";
      EXPECT_TRUE(showsViewParts(shown, file, parts));
    }
    if (regenerate && std::string(regenerate) == "1") {
      ASSERT_TRUE(writeRgbPng(keptViewShot(name), {shown.width, shown.height, shown.rgb}));
    }
    const RgbPng kept = readRgbPng(keptViewShot(name));
    ASSERT_EQ(kept.width, shown.width) << "missing or of another size; make it with LUMIVO_REGENERATE_GOLDEN=1";
    ASSERT_EQ(kept.height, shown.height);
    EXPECT_TRUE(showsViewParts(shown, kept, parts)) << "the window's view is not the kept screenshot's";
  }
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

TEST_F(WindowRun, AClickOnThePicturePutsTheFaceUnderItUnderTheMagnifierAndF6SinglesOutItsSpans) {
  headlessShot("key x; frames 1", "pass1.png");
  const IndexedPng pass1 = readIndexedPng(dir.file("pass1.png"));
  start();
  ASSERT_TRUE(x->keys(window, {"Pause", "x"}));
  ASSERT_TRUE(windowShows(pass1));
  auto gold = [](int r, int g, int b) { return r > 220 && g > 180 && g < 230 && b > 60 && b < 130; };
  auto span = [](int r, int g, int b) { return r > 80 && r < 120 && g > 220 && b > 140 && b < 180; };
  auto current = [](int r, int g, int b) { return r > 230 && g < 90 && b > 230; };

  // F8: the first face in drawing order, under the magnifier (the farthest, often no bigger than a point).
  ASSERT_TRUE(x->keys(window, {"F8"}));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), gold) > 20; }, kWaitMs, 50));

  // A click on the middle of the object (the middle of the screen) finds a face; one where
  // the picture is the background (its top left corner) finds none.
  const RgbImage shown = x->capture(window);
  const ViewPlace at = viewPlace(shown.width, shown.height);
  const int middleX = at.pictureX + at.pictureWidth / 2, middleY = at.pictureY + at.pictureHeight / 2;
  ASSERT_TRUE(x->click(window, middleX, middleY));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), span) > 50; }, kWaitMs, 50))
      << "no face was found on the object";
  ASSERT_TRUE(x->click(window, at.pictureX + 2, at.pictureY + 2));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), span) == 0; }, kWaitMs, 50))
      << "a face was found on the background";
  ASSERT_TRUE(x->click(window, middleX, middleY));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), span) > 50; }, kWaitMs, 50))
      << "no face was found on the object";
  EXPECT_EQ(pixelsWhere(x->capture(window), current), 0);
  ASSERT_TRUE(x->keys(window, {"F6"}));
  EXPECT_TRUE(eventually([&] { return pixelsWhere(x->capture(window), current) > 20; }, kWaitMs, 50))
      << "F6 singled out no span";
  // F2 takes the magnifier away: no view was on before it.
  ASSERT_TRUE(x->keys(window, {"F2"}));
  EXPECT_TRUE(windowShows(pass1));
  ASSERT_TRUE(x->keys(window, {"Pause"}));
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

TEST_F(WindowRun, FullscreenWithoutAWindowManagerCoversTheScreenWithTheWhole43PictureCentred) {
  // The virtual display runs no window manager: nothing answers a request for fullscreen.
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  start({"--fullscreen"});
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 1280; }, kWaitMs)) << "the window covers the screen";
  EXPECT_EQ(x->capture(window).height, 1024);
  ASSERT_TRUE(x->keys(window, {"x", "space"}));
  EXPECT_TRUE(windowShows(still)) << "the whole picture, in the 4:3 area in the middle, black bars above and below";

  ASSERT_TRUE(x->keys(window, {"F11"}));
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 640; }, kWaitMs)) << "back to its earlier size";
  EXPECT_EQ(x->capture(window).height, 480);
  EXPECT_TRUE(windowShows(still));
  ASSERT_TRUE(x->keys(window, {"alt+Return"}));
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 1280; }, kWaitMs));
  EXPECT_TRUE(windowShows(still));
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

TEST_F(WindowRun, TextAtTheSmallestScaleKeepsEveryColumnOfItsCharacters) {
  sizeOptions = {"--scale", "1"};
  start({"--shot-size", "raw", "--shot-dir", dir.path().string()});
  ASSERT_TRUE(x->keys(window, {"F12"}));
  // The path is printed once the file is complete; it exists, half written, before that.
  ASSERT_TRUE(eventually([&] { return out().find("screenshot written to " + dir.file("lumivo-0001.png")) != std::string::npos; },
                         kWaitMs)) << out();
  const IndexedPng banner = readIndexedPng(dir.file("lumivo-0001.png"));
  ASSERT_EQ(banner.width, 720);
  // 320 x 240 from 720 x 400: 9 source columns (one character) are 4 window columns, and
  // 80 source rows (five text rows) are 48 window rows. Averaged down, each such block
  // keeps its share of the light; dropping columns (a 4 read as a 9) does not.
  const double share = (4.0 * 48.0) / (9.0 * 80.0);
  std::string worst;
  EXPECT_TRUE(eventually(
      [&] {
        const RgbImage shown = x->capture(window);
        if (shown.width != 320 || shown.height != 240) return false;
        for (int group = 0; group < 5; ++group)
          for (int cell = 0; cell < 80; ++cell) {
            double source = 0, seen = 0;
            for (int y = group * 80; y < group * 80 + 80; ++y)
              for (int x9 = cell * 9; x9 < cell * 9 + 9; ++x9)
                source += banner.palette[size_t(banner.pixels[size_t(y) * 720 + x9]) * 3];
            for (int y = group * 48; y < group * 48 + 48; ++y)
              for (int x4 = cell * 4; x4 < cell * 4 + 4; ++x4) seen += shown.rgb[(size_t(y) * 320 + x4) * 3];
            if (std::abs(seen - source * share) > 0.05 * source * share + 255) {
              worst = "text rows " + std::to_string(group * 5) + ".." + std::to_string(group * 5 + 4) + ", column " +
                      std::to_string(cell) + ": " + std::to_string(seen) + " of light where " +
                      std::to_string(source * share) + " was due";
              return false;
            }
          }
        return true;
      },
      10000, 100))
      << worst;
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));
}

TEST_F(WindowRun, FullscreenUnderAWindowManagerCoversTheScreenAndLeavingItRestoresTheWindow) {
  if (!onPath("openbox")) GTEST_SKIP() << "a window manager is needed for this test (Debian package openbox)";
  BackgroundProcess::Setup managerSetup;
  managerSetup.environment = {display->environment(), "HOME=" + dir.path().string()};
  BackgroundProcess manager({"openbox"}, managerSetup);
  ASSERT_TRUE(eventually([&] { return x->windowManagerAnnounced(); }, kWaitMs)) << "openbox did not start";
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  start({"--fullscreen"});
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 1280 && x->capture(window).height == 1024; }, kWaitMs));
  ASSERT_TRUE(x->keys(window, {"x", "space"}));
  EXPECT_TRUE(windowShows(still));
  ASSERT_TRUE(x->keys(window, {"F11"}));
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 640 && x->capture(window).height == 480; }, kWaitMs))
      << "back to the size it opened with";
  EXPECT_TRUE(windowShows(still));
  ASSERT_TRUE(x->keys(window, {"F11"}));
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 1280; }, kWaitMs));
  EXPECT_TRUE(windowShows(still));
  ASSERT_NO_FATAL_FAILURE(quitThroughTheStatistics());
}

// Xvfb offers no direct rendering, so GL could only draw on the CPU: the window takes SDL's
// software renderer without trying GL first. Trying it loaded Mesa's driver, which starts a
// thread per core and compiles shaders, and had SDL remake the window twice; with every
// core busy the window was not to be seen for over a minute.
TEST_F(WindowRun, WithoutDirectRenderingNoGlDriverIsTried) {
  start();
  const std::string maps = readText("/proc/" + std::to_string(lumivo->pid()) + "/maps");
  ASSERT_FALSE(maps.empty());
  EXPECT_EQ(maps.find("_dri.so"), std::string::npos) << "a GL driver is loaded";
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));
}

TEST_F(WindowRun, TheTextCursorBlinksAfterThePrompt) {
  start();
  // The prompt is the banner's last line; the cursor stands after it, in the cell's two lowest lines.
  const std::string banner = out();
  const size_t lineStart = banner.rfind('\n') + 1;
  int row = 0;
  for (char c : banner) row += c == '\n';
  const int column = int(banner.size() - lineStart);
  ASSERT_EQ(banner.substr(lineStart), kPrompt);
  auto cursorLight = [&] {
    const RgbImage shown = x->capture(window);
    int brightest = 0;
    for (int y = (row * 16 + 14) * shown.height / 400; y < (row * 16 + 16) * shown.height / 400; ++y)
      for (int px = column * 9 * shown.width / 720 + 1; px < (column * 9 + 7) * shown.width / 720; ++px)
        brightest = std::max<int>(brightest, shown.rgb[(size_t(y) * shown.width + px) * 3]);
    return brightest;
  };
  EXPECT_TRUE(eventually([&] { return cursorLight() >= 0x90; }, kWaitMs, 20)) << "the cursor is lit";
  EXPECT_TRUE(eventually([&] { return cursorLight() == 0; }, kWaitMs, 20)) << "and dark";
  EXPECT_TRUE(eventually([&] { return cursorLight() >= 0x90; }, kWaitMs, 20)) << "and lit again";
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));
}

TEST_F(WindowRun, KeepsThe43ShapeInAnyWindowSizeAndClosingQuitsAsEscWould) {
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  start();
  ASSERT_TRUE(x->keys(window, {"x", "space"}));
  EXPECT_TRUE(windowShows(still));

  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1000, 600}, {500, 700}, {777, 555}}) {
    x->resize(window, width, height);
    ASSERT_TRUE(eventually([&] { return x->capture(window).width == width; }, kWaitMs));
    EXPECT_TRUE(windowShows(still, 30000)) << width << " x " << height;
  }

  x->close(window);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  EXPECT_TRUE(endsWithTheStatistics(out())) << out();
}

TEST_F(WindowRun, TheNextWindowOpensWhereTheLastOneClosed) {
  sizeOptions = {};  // neither --scale nor --fullscreen: the window's last place counts
  start();
  x->moveResize(window, 40, 30, 700, 520);
  ASSERT_TRUE(eventually([&] { return x->capture(window).width == 700; }, kWaitMs));
  x->close(window);
  ASSERT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  EXPECT_EQ(readText(dir.path() / "lumivo" / "window"), "position 40 30\nsize 700 520\nfullscreen no\n");

  start();
  const RgbImage again = x->capture(window);
  EXPECT_EQ(again.width, 700);
  EXPECT_EQ(again.height, 520);
  int left = -1, top = -1;
  ASSERT_TRUE(x->origin(window, left, top));
  EXPECT_EQ(left, 40);
  EXPECT_EQ(top, 30);
  x->close(window);
  ASSERT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));

  // a size on the command line wins over the last place
  sizeOptions = {"--scale", "1"};
  start();
  EXPECT_EQ(x->capture(window).width, 320);
}

TEST_F(WindowRun, AModelTheReaderCrashesOnIsRefusedInTheTitleAndTheDemoGoesOn) {
  // the system's PLY reader aborts on a face of no corners; dropped, it froze or ended the window
  const std::string model = dir.file("no corners.ply");
  std::ofstream(model) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                          "0 0 0\n1 0 0\n0 1 0\n0\n";
  start({}, {"XDG_DATA_HOME=" + dir.file("data")});
  ASSERT_TRUE(x->keys(window, {"x"}));
  ASSERT_TRUE(x->dropFile(window, model, kWaitMs));
  const std::string refusal = "cannot import it: the reader crashed on " + model + " (signal 6)";
  ASSERT_TRUE(eventually([&] { return out().find("lumivo: " + refusal + "\n") != std::string::npos; }, kWaitMs))
      << out();
  EXPECT_TRUE(eventually([&] { return x->title(window) == "Lumivo - " + refusal; }, kWaitMs)) << x->title(window);
  // the demo starts again on the set it showed: a second banner, and it runs and quits as before
  ASSERT_TRUE(eventually([&] {
    const std::string text = out();
    return text.find(kPrompt, text.find(refusal)) != std::string::npos;
  }, kWaitMs)) << out();
  ASSERT_TRUE(x->keys(window, {"x"}));
  quitThroughTheStatistics();
  EXPECT_FALSE(std::filesystem::exists(dir.file("data") + "/lumivo/imports/no_corners"));
}

// A state file that cannot be used (a directory, a FIFO nobody writes, a size beyond what
// the window system opens) gives the window its default place, and a size that could not
// be had is not kept for the next run.
TEST_F(WindowRun, AStateFileThatCannotBeUsedGivesTheDefaultWindow) {
  sizeOptions = {};
  const std::filesystem::path state = dir.path() / "lumivo" / "window";
  std::filesystem::create_directories(state.parent_path());
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a directory", [&] { std::filesystem::create_directory(state); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(state.c_str(), 0600), 0); }},
      {"a size too large to open",
       [&] {
         const std::string text = "position 0 0\nsize 32767 32767\nfullscreen no\n";
         writeBytes(state.string(), std::vector<uint8_t>(text.begin(), text.end()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(state);
    c.make();
    ASSERT_NO_FATAL_FAILURE(start());
    x->close(window);
    EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
  }
  // The last run kept the size its window had.
  const std::string kept = readText(state);
  EXPECT_NE(kept.find("size "), std::string::npos) << kept;
  EXPECT_EQ(kept.find("32767"), std::string::npos) << kept;
}

TEST_F(WindowRun, AFailedStartShowsItsDotsAndMessageUntilAKey) {
  start({"--memory", "250"});  // room for three of the six 64 KB blocks
  ASSERT_TRUE(x->keys(window, {"x"}));
  ASSERT_TRUE(eventually([&] { return out().find("press a key to quit...") != std::string::npos; }, 60000)) << out();
  EXPECT_NE(out().find("   *** out of memory #4"), std::string::npos) << out();
  // Nothing cleared the console: all it printed is what stdout holds.
  EXPECT_TRUE(windowShows(textScreenOf(out()), 30000));
  ASSERT_TRUE(x->keys(window, {"Return"}));
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(1));
}

TEST_F(WindowRun, AScreenshotThatCannotBeWrittenEndsTheRunWithStatus2) {
  // F12's folder is a file: the folder cannot be made, nor the screenshot written into it.
  const std::filesystem::path notAFolder = dir.path() / "not-a-folder";
  writeBytes(notAFolder.string(), {'x'});
  start({"--shot-dir", notAFolder.string()});
  ASSERT_TRUE(x->keys(window, {"F12"}));
  ASSERT_TRUE(eventually([&] { return readText(dir.file("err.txt")).find("lumivo: screenshot failed: ") != std::string::npos; },
                         30000));
  // The window says so too, in its title.
  EXPECT_NE(x->waitForWindow("Lumivo - screenshot failed: cannot write '" + notAFolder.string(), 30), 0u);
  lumivo->signal(SIGINT);  // at the banner: the program ends at once, and the failure gives its status
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(2)) << readText(dir.file("err.txt"));
}

TEST_F(WindowRun, CtrlCAtTheBannerEndsAtOnce) {
  start();
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));
  EXPECT_EQ(out().find("Runtime Stats"), std::string::npos) << out();
}

TEST_F(WindowRun, CtrlCInTheLoopQuitsAsEscWould) {
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  start({"--speed", "max"});
  ASSERT_TRUE(x->keys(window, {"x", "space"}));
  EXPECT_TRUE(windowShows(still));
  lumivo->signal(SIGINT);
  EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0));
  EXPECT_TRUE(endsWithTheStatistics(out())) << out();
}

// SIGTERM and SIGHUP (the session ends) are Ctrl+C too, and the recording is complete.
TEST_F(WindowRun, SigtermAndSighupInTheLoopQuitAsEscWouldAndCompleteTheRecording) {
  const IndexedPng still = headlessShot("key x; key space; frames 3", "still.png");
  for (const int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    const std::string gif = dir.file(std::string("run-") + std::to_string(number) + ".gif");
    start({"--speed", "max", "--record", gif});
    ASSERT_TRUE(x->keys(window, {"x", "space"}));
    EXPECT_TRUE(windowShows(still));
    lumivo->signal(number);
    EXPECT_EQ(lumivo->waitForExit(kWaitMs), std::optional<int>(0)) << readText(dir.file("err.txt"));
    EXPECT_TRUE(endsWithTheStatistics(out())) << out();
    EXPECT_GT(readGifFrames(gif).images.size(), 1u);
  }
}

TEST_F(WindowRun, WithAScriptAutoRunsHeadlessEvenWhereAWindowCouldOpen) {
  const RunResult run = runCommand({LUMIVO_BINARY, "--script", "frames 2"}, {display->environment()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(endsWithTheStatistics(run.out)) << run.out;
  EXPECT_EQ(x->waitForWindow("Lumivo", 1), 0u);
}

TEST(WindowOptions, ScriptsDriveOnlyTheHeadlessBackend) {
  const RunResult run = runLumivo({"--backend", "window", "--script", "frames 1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--script"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos);
}

TEST(WindowOptions, WithoutADisplayTheWindowFailsClearlyAndAScriptRunsHeadless) {
  if (!buildHasWindow()) GTEST_SKIP() << "this build has no window backend (LUMIVO_WINDOW is off)";
  const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};
  const RunResult window = runCommand({LUMIVO_BINARY, "--backend", "window"}, noDisplay);
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.err.find("lumivo: cannot open a window: no display"), std::string::npos) << window.err;
  const RunResult automatic = runCommand({LUMIVO_BINARY, "--script", "frames 2"}, noDisplay);
  EXPECT_EQ(automatic.status, 0) << automatic.err;
  EXPECT_TRUE(endsWithTheStatistics(automatic.out)) << automatic.out;
}
