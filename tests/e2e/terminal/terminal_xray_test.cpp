// The terminal's X-ray views (F2) in a real terminal, read back from tmux cell by cell
// with their colours, against the X-ray data a headless run writes for the same frame:
// the frame loop's first pass is held by F9 pressed at the banner, and F10 steps on.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "pane_cells.h"
#include "support/gif_frames.h"
#include "support/json.h"
#include "support/processes.h"
#include "support/run_lumivo.h"
#include "tmux_session.h"

namespace {

constexpr char32_t kHalfBlockGlyph = U'\u2580';
constexpr uint32_t kNoFace = 0x202024, kMovedOn = 0xFFFFFF;

struct FrameData {
  Json json;
  IndexedPng bins;  // the bins map: index = bin, 255 where no face drew; its palette is the bin ramp
};

// A headless run of the frames the terminal run holds: pass 1 and pass 2, each as `xray`
// data and a shot.
std::vector<FrameData> headlessFrames(const TempDir& dir) {
  const RunResult run = runLumivo({"--backend", "headless", "--script",
                                   "key x; frames 1; xray " + dir.file("p1") + "; shot " + dir.file("p1.png") +
                                       "; frames 1; xray " + dir.file("p2") + "; shot " + dir.file("p2.png")});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<FrameData> frames(2);
  for (int k = 0; k < 2; ++k) {
    const std::string name = dir.file("p" + std::to_string(k + 1));
    const std::string text = readText(name + ".json");
    EXPECT_TRUE(JsonParser(text).parse(frames[size_t(k)].json)) << name << ".json is not JSON";
    frames[size_t(k)].bins = readIndexedPng(name + "-bins.png");
  }
  return frames;
}

// The bin's colour as the views stretch the ramp over the bins the frame uses.
uint32_t stretchedBinColour(const FrameData& f, int bin) {
  int nearest = 79, farthest = 0;
  const auto& perBin = f.json["facesPerBin"].items;
  for (int b = 0; b < int(perBin.size()); ++b)
    if (perBin[size_t(b)].number > 0) nearest = std::min(nearest, b), farthest = std::max(farthest, b);
  if (nearest > farthest) nearest = 0, farthest = 79;
  const int index = int(79.0 * (bin - nearest) / std::max(1, farthest - nearest) + 0.5);
  const uint8_t* c = &f.bins.palette[size_t(index) * 3];
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

struct PictureCells {
  int left = -1, top = -1, width = 0, height = 0;
};

// The half-block picture's cells: the box round every half block in the pane.
PictureCells pictureCells(const std::vector<PaneRow>& rows) {
  int left = 1 << 30, right = -1, top = -1, bottom = -1;
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
      if (rows[size_t(r)][size_t(c)].glyph == kHalfBlockGlyph) {
        left = std::min(left, c), right = std::max(right, c);
        if (top < 0) top = r;
        bottom = r;
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The view's picture against the frame's bins map: each half cell is the pixel at its top
// left corner, in its bin's colour, the no-face grey, or (every other pixel of a face a
// full bin moved on) white. Returns the hatched half cells seen.
int expectDepthPicture(const std::vector<PaneRow>& rows, const FrameData& f) {
  const PictureCells p = pictureCells(rows);
  EXPECT_GT(p.width, 0) << "no picture";
  int hatched = 0, wrong = 0;
  for (int cy = 0; cy < p.height; ++cy)
    for (int cx = 0; cx < p.width; ++cx) {
      const PaneRow& row = rows[size_t(p.top + cy)];
      if (size_t(p.left + cx) >= row.size()) {
        ++wrong;
        continue;
      }
      const PaneCell& cell = row[size_t(p.left + cx)];
      for (int half = 0; half < 2; ++half) {
        const int x = cx * 320 / p.width, y = (2 * cy + half) * 200 / (2 * p.height);
        const int bin = f.bins.pixels[size_t(y) * 320 + size_t(x)];
        const uint32_t seen = half == 0 ? cell.foreground : cell.background;
        const uint32_t wanted = bin == 255 ? kNoFace : stretchedBinColour(f, bin);
        if (seen == wanted) continue;
        if (bin != 255 && seen == kMovedOn && (x + y) % 2 == 0) {
          ++hatched;
          continue;
        }
        if (++wrong <= 5)
          ADD_FAILURE() << "cell " << cx << ", " << cy << " half " << half << " (pixel " << x << ", " << y << ", bin "
                        << bin << "): colour " << std::hex << seen << ", wanted " << wanted;
      }
    }
  EXPECT_EQ(wrong, 0);
  return hatched;
}

// The histogram's bottom row and the legend under it: a bar in every bin that holds a
// face and in no other, the legend in each used bin's colour.
void expectHistogramAndLegend(const std::vector<PaneRow>& rows, const FrameData& f, int textLeft) {
  int legendRow = -1;
  for (int r = int(rows.size()) - 1; r >= 0 && legendRow < 0; --r)
    if (rowText(rows[size_t(r)]).find("bins 0..79 left to right") != std::string::npos) legendRow = r - 1;
  ASSERT_GT(legendRow, 0) << "no legend";
  const PaneRow& legend = rows[size_t(legendRow)];
  const PaneRow& bars = rows[size_t(legendRow - 1)];
  const auto& perBin = f.json["facesPerBin"].items;
  ASSERT_EQ(perBin.size(), 80u);
  for (int b = 0; b < 80; ++b) {
    SCOPED_TRACE("bin " + std::to_string(b));
    const size_t at = size_t(textLeft + b);
    const bool used = perBin[size_t(b)].number > 0;
    const bool bar = at < bars.size() && bars[at].glyph >= U'\u2581' && bars[at].glyph <= U'\u2588';
    EXPECT_EQ(bar, used);
    if (used) {
      ASSERT_LT(at, legend.size());
      EXPECT_EQ(legend[at].background, stretchedBinColour(f, b));
    }
  }
}

// "restored 91 x 129 at (111, 36)..(201, 164), 12384 bytes" against the JSON's rectangle.
void expectRectangleLine(const std::string& pane, const char* name, const Json& rect) {
  const std::regex line(std::string(name) + R"( +(\d+) x (\d+) at \((\d+), (\d+)\)\.\.\((\d+), (\d+)\), (\d+) bytes)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pane, m, line)) << name << " not in\n" << pane;
  const int minX = int(rect["minX"].number), minY = int(rect["minY"].number);
  const int maxX = int(rect["maxX"].number), maxY = int(rect["maxY"].number);
  EXPECT_EQ(std::stoi(m[1]), maxX - minX + 1) << name;
  EXPECT_EQ(std::stoi(m[2]), maxY - minY + 1) << name;
  EXPECT_EQ(std::stoi(m[3]), minX) << name;
  EXPECT_EQ(std::stoi(m[4]), minY) << name;
  EXPECT_EQ(std::stoi(m[5]), maxX) << name;
  EXPECT_EQ(std::stoi(m[6]), maxY) << name;
  EXPECT_EQ(std::stoul(m[7]), unsigned(rect["bytes"].number)) << name;
}

std::string rectangleLine(const char* name, const Json& rect) {
  const int minX = int(rect["minX"].number), minY = int(rect["minY"].number);
  const int maxX = int(rect["maxX"].number), maxY = int(rect["maxY"].number);
  return std::string(name) + " " + std::to_string(maxX - minX + 1) + " x " + std::to_string(maxY - minY + 1) + " at (" +
         std::to_string(minX) + ", " + std::to_string(minY) + ")";
}

bool hasColour(const std::vector<PaneRow>& rows, uint32_t rgb, int fromRow, int toRow) {
  for (int r = fromRow; r < toRow && r < int(rows.size()); ++r)
    for (const PaneCell& c : rows[size_t(r)])
      if (c.glyph == kHalfBlockGlyph && (c.foreground == rgb || c.background == rgb)) return true;
  return false;
}

// Whether any screen the recording showed is the shot's, index for index and colour for colour.
bool recordingShows(const std::string& gif, const IndexedPng& shot) {
  bool seen = false;
  readGifFrames(gif, [&](const GifImage&, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& colours) {
    if (seen || indices != shot.pixels) return;
    for (size_t k = 0; k < indices.size(); ++k)
      for (int c = 0; c < 3; ++c)
        if (colours[k * 3 + size_t(c)] != shot.palette[size_t(indices[k]) * 3 + size_t(c)]) return;
    seen = true;
  });
  return seen;
}

}  // namespace

TEST(TerminalXray, TheViewsShowTheHeldFrameAsItsXrayDataSaysAndTheRecordingStaysTheScreen) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::vector<FrameData> frames = headlessFrames(dir);
  ASSERT_FALSE(HasFailure());
  const std::string gif = dir.file("run.gif");
  TmuxSession session("--backend terminal --record " + gif + " --record-delay 1", 120, 40);
  ASSERT_TRUE(session.shows("   Press a key to start demo"));
  session.keys({"F9"});
  session.keys({"x"});
  session.keys({"F2"});
  ASSERT_TRUE(session.shows("DEPTH ORDER")) << session.pane();
  {
    SCOPED_TRACE("depth order of pass 1");
    const std::vector<PaneRow> rows = readPaneCells(session.paneWithColours());
    const int hatched = expectDepthPicture(rows, frames[0]);
    EXPECT_EQ(hatched > 0, frames[0].json["counts"]["movedOn"].number > 0) << "moved-on faces are hatched in white";
    expectHistogramAndLegend(rows, frames[0], (120 - 80) / 2);
    const std::string pane = session.pane();
    const Json& counts = frames[0].json["counts"];
    EXPECT_NE(pane.find("drawn " + std::to_string(int(counts["drawn"].number)) + ", back " +
                        std::to_string(int(counts["back"].number))),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find("moved on " + std::to_string(int(counts["movedOn"].number)) + " (white)"), std::string::npos);
    EXPECT_NE(pane.find("dropped " + std::to_string(int(counts["dropped"].number))), std::string::npos);
  }
  session.keys({"F2"});
  ASSERT_TRUE(session.shows("RECTANGLES")) << session.pane();
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("rectangles of pass " + std::to_string(pass));
    const Json& json = frames[size_t(pass - 1)].json;
    if (pass == 2) session.keys({"F10"});
    // The view is made again for the frame each step draws.
    ASSERT_TRUE(session.shows(rectangleLine("copied  ", json["copied"]))) << session.pane();
    ASSERT_TRUE(session.shows(rectangleLine("restored", json["restored"]))) << session.pane();
    const std::string pane = session.pane();
    expectRectangleLine(pane, "restored", json["restored"]);
    expectRectangleLine(pane, "copied", json["copied"]);
    const std::vector<PaneRow> rows = readPaneCells(session.paneWithColours());
    EXPECT_TRUE(hasColour(rows, 0x40D0F0, 1, 40)) << "the restored rectangle's outline";
    EXPECT_TRUE(hasColour(rows, 0xF0D040, 1, 40)) << "the copied rectangle's outline";
  }
  session.keys({"F2"});
  ASSERT_TRUE(session.shows("TIMING")) << session.pane();
  session.keys({"F2"});
  ASSERT_TRUE(eventually([&] { return session.pane().find("TIMING") == std::string::npos; }, 30000, 100));
  session.keys({"F9"});
  session.keys({"q"});
  ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
  // Nothing of the views reached the emulated screen: the recording shows both held frames as the headless shots have
  // them.
  EXPECT_TRUE(recordingShows(gif, readIndexedPng(dir.file("p1.png")))) << "pass 1";
  EXPECT_TRUE(recordingShows(gif, readIndexedPng(dir.file("p2.png")))) << "pass 2";
}

// In the smallest terminal the text screens need, every view's caption is on the first row
// and its last line on the last; F2 steps through them and off; the letters stay the demo's.
TEST(TerminalXray, F2StepsThroughTheViewsAndOffEachFittingAn80By25Terminal) {
  if (!onPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session("--backend terminal", 80, 25);
  ASSERT_TRUE(session.shows("   Press a key to start demo"));
  session.keys({"x"});
  ASSERT_TRUE(session.shows(kHalfBlock)) << session.pane();
  session.keys({"F1"});
  ASSERT_TRUE(session.shows("F2    X-ray: depth, rectangles, timing, off")) << session.pane();
  session.keys({"F1"});
  const struct {
    const char* caption;
    const char* lastLine;
  } views[] = {{"DEPTH ORDER  each pixel", "drawn "},
               {"RECTANGLES  the background restored", "copies move whole groups of four columns"},
               {"TIMING  how long the last frames took", "a frame: from one keyboard poll"}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.caption);
    session.keys({"F2"});
    ASSERT_TRUE(session.shows(view.caption)) << session.pane();
    ASSERT_TRUE(eventually(
        [&] {
          const std::vector<PaneRow> rows = readPaneCells(session.paneWithColours());
          return rows.size() >= 25 && rowText(rows[0]).rfind(view.caption, 0) == 0 &&
                 rowText(rows[24]).find(view.lastLine) != std::string::npos;
        },
        30000, 100))
        << session.pane();
    EXPECT_NE(session.pane().find(kHalfBlock), std::string::npos) << "the picture is there between";
  }
  // The timing view over frames that ran: the spread holds together.
  ASSERT_TRUE(session.shows("over the last 64 frames")) << session.pane();
  std::smatch m;
  const std::string pane = session.pane();
  ASSERT_TRUE(std::regex_search(pane, m, std::regex(R"(whole frame +(\d+) +(\d+) +(\d+))"))) << pane;
  const long mean = std::stol(m[1]), least = std::stol(m[2]), most = std::stol(m[3]);
  EXPECT_GT(least, 0);
  EXPECT_LE(least, mean);
  EXPECT_LE(mean, most);
  // Under it each stage of the frame path, from the stage clock the view turned on: each
  // spread in order, and the stages' means together within the longest whole frame (the
  // stages' frames are among the whole frame's last ones; each figure is rounded).
  long stagesMean = 0;
  for (const char* stage : {"transform", "back faces", "bins", "set-up", "walk and fill", "copies"}) {
    std::smatch s;
    ASSERT_TRUE(std::regex_search(pane, s, std::regex(std::string("  ") + stage + R"( +(\d+) +(\d+) +(\d+))")))
        << stage << "\n" << pane;
    const long stageMean = std::stol(s[1]), stageLeast = std::stol(s[2]), stageMost = std::stol(s[3]);
    EXPECT_LE(stageLeast, stageMean) << stage;
    EXPECT_LE(stageMean, stageMost) << stage;
    stagesMean += stageMean;
  }
  EXPECT_LE(stagesMean, most + 6) << pane;
  // The depth view in vertex dots: the letter went to the demo while a view was on.
  session.keys({"F2", "F2"});
  ASSERT_TRUE(session.shows("DEPTH ORDER")) << session.pane();
  session.keys({"s"});
  ASSERT_TRUE(session.shows("vertex dots: no face is drawn")) << session.pane();
  session.keys({"F2", "F2", "F2"});
  ASSERT_TRUE(eventually(
      [&] {
        const std::string shown = session.pane();
        return shown.find("DEPTH ORDER") == std::string::npos && shown.find("RECTANGLES") == std::string::npos &&
               shown.find("TIMING") == std::string::npos && shown.find(kHalfBlock) != std::string::npos;
      },
      30000, 100))
      << "the last F2 takes the views away\n"
      << session.pane();
  session.keys({"q"});
  ASSERT_TRUE(session.shows("EXIT=0")) << session.pane();
  EXPECT_TRUE(session.shows("ECHO=on")) << session.pane();
}
