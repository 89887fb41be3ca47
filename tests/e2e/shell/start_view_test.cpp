// --view: the frame loop starts in the view a link keeps, exactly as the keys would have
// brought it there, and the first frame is that view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_lumivo.h"

namespace {

// The screen and the DAC after the script, headless on virtual time.
IndexedPng shotAfter(const std::vector<std::string>& options, const std::string& script) {
  TempDir dir;
  std::vector<std::string> args{"--backend", "headless"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--script", script + "; shot " + dir.file("view.png")});
  const RunResult run = runLumivo(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return readIndexedPng(dir.file("view.png"));
}

void expectSameScreen(const IndexedPng& a, const IndexedPng& b, const std::string& what) {
  ASSERT_EQ(a.pixels.size(), 64000u) << what;
  EXPECT_TRUE(a.pixels == b.pixels) << what << ": the pictures differ";
  EXPECT_TRUE(a.palette == b.palette) << what << ": the palettes differ";
}

// Each start key x is followed by keys, one handled per pass: space stops the rotation
// after the first frame (angles 130 and 18), so the rest is drawn at those angles. A
// style's key shows its palette in full, as the start in that style does after its fade-in.
TEST(StartView, StartsWhereTheKeysWouldHaveBroughtIt) {
  const struct {
    const char* keys;
    const char* view;
  } cases[] = {
      {"key space", "rotate=0&angleX=130&angleY=18"},
      {"key space; key m; key b", "style=metal&bump=1&rotate=0&angleX=130&angleY=18"},
      {"key space; key t; key a; key a; key d", "style=texture&rotate=0&distance=220&speedX=4&angleX=130&angleY=18"},
      // Dots are drawn over what the last frames left: no distance changes on the way.
      {"key space; key t; key s", "style=texture&fill=0&rotate=0&angleX=130&angleY=18"},
  };
  for (const auto& c : cases) {
    const IndexedPng byKeys = shotAfter({}, std::string("key x; ") + c.keys + "; frames 12");
    const IndexedPng byView = shotAfter({"--view", c.view}, "key x; frames 12");
    expectSameScreen(byView, byKeys, c.view);
  }
}

TEST(StartView, TheFirstFrameIsTheViewAndTheLoopTurnsOnFromIt) {
  // The usual start written out is the usual start.
  const std::string usual = "style=plastic&bump=0&fill=1&rotate=1&distance=200&speedX=3&speedY=-2&angleX=130&angleY=18";
  expectSameScreen(shotAfter({"--view", usual}, "key x; frames 1"), shotAfter({}, "key x; frames 1"), "first frame");
  expectSameScreen(shotAfter({"--view", usual}, "key x; frames 9"), shotAfter({}, "key x; frames 9"), "ninth frame");
  // A turning view's first frame is that of the same view stopped.
  const std::string turning = "style=metal&speedX=-7&speedY=11&angleX=5&angleY=507";
  expectSameScreen(shotAfter({"--view", turning}, "key x; frames 1"),
                   shotAfter({"--view", turning + "&rotate=0"}, "key x; frames 6"), "turning view");
  EXPECT_FALSE(shotAfter({"--view", turning}, "key x; frames 1").pixels ==
               shotAfter({"--view", turning}, "key x; frames 2").pixels)
      << "the view does not turn";
}

TEST(StartView, AViewThatIsNoneIsAUsageError) {
  const RunResult run = runLumivo({"--backend", "headless", "--view", "angleX=512", "--script", "frames 1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("angleX must be a whole number from 0 to 511"), std::string::npos) << run.err;
}

}  // namespace
