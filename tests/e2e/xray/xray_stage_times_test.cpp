// The stage times in `xray NAME`'s data: a script that writes X-rays has the stage
// clock on from its start, NAME.json holds the last frame's times and the mean of the
// last frames, and the frames are drawn to the byte as with the clock off.
#include <gtest/gtest.h>

#include <string>

#include "support/json.h"
#include "support/run_lumivo.h"

namespace {

Json stageMicrosOf(const std::string& name) {
  const std::vector<uint8_t> text = readBytes(name + ".json");
  Json root;
  EXPECT_TRUE(JsonParser(std::string(text.begin(), text.end())).parse(root)) << name << ".json is not JSON";
  return root["stageMicros"];
}

// One frame's times (or their mean): every stage within the whole frame, together too,
// and the stages that the frame runs above zero. filled: faces are drawn, not dots.
void expectTimesOfAFrame(const Json& t, bool filled) {
  ASSERT_EQ(t.kind, Json::Object);
  const double frame = t["frame"].number;
  EXPECT_GT(frame, 0);
  double sum = 0;
  for (const char* stage : {"transform", "backFaces", "bins", "setUp", "walk", "copies"}) {
    ASSERT_EQ(t[stage].kind, Json::Number) << stage;
    EXPECT_GE(t[stage].number, 0) << stage;
    sum += t[stage].number;
  }
  EXPECT_LE(sum, frame + 0.01) << "the stages take more than their frame";
  EXPECT_GT(t["transform"].number, 0);
  EXPECT_GT(t["walk"].number, 0);
  EXPECT_GT(t["copies"].number, 0);
  EXPECT_EQ(t["backFaces"].number > 0, filled);
  EXPECT_EQ(t["bins"].number > 0, filled);
}

TEST(XrayStageTimes, CountTheLoopsFramesAloneStayWithinEachFrameAndChangeNoPixel) {
  TempDir dir;
  // A style switch composes a frame of its own before the first of "metal": it is no
  // frame of the loop and is left out, of the count and of the stages' sums.
  const std::string timed = "frames 10; xray " + dir.file("plastic") + "; key m; frames 3; xray " +
                            dir.file("metal") + "; key s; frames 70; xray " + dir.file("dots") + "; shot " +
                            dir.file("timed.png");
  RunResult run = runLumivo({"--backend", "headless", "--script", timed});
  ASSERT_EQ(run.status, 0) << run.err;
  run = runLumivo({"--backend", "headless", "--script",
                   "frames 10; key m; frames 3; key s; frames 70; shot " + dir.file("untimed.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(dir.file("timed.png")), readBytes(dir.file("untimed.png")))
      << "the frames drawn with the stage clock on differ from those drawn with it off";

  struct Expected {
    const char* name;
    int framesTimed, meanOf;
    bool filled;
  };
  for (const Expected& e : {Expected{"plastic", 10, 10, true}, Expected{"metal", 13, 13, true},
                            Expected{"dots", 83, 64, false}}) {
    SCOPED_TRACE(e.name);
    const Json t = stageMicrosOf(dir.file(e.name));
    EXPECT_EQ(t["framesTimed"].number, e.framesTimed);
    EXPECT_EQ(t["meanOf"].number, e.meanOf);
    expectTimesOfAFrame(t["last"], e.filled);
    expectTimesOfAFrame(t["mean"], e.filled);
  }
}

}  // namespace
