// --bench on the real program: the table and its JSON form list every configuration the
// demo can show at both distances, with figures that hang together.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "support/json.h"
#include "support/run_lumivo.h"
#include "support/simd_paths.h"

namespace {

// The split by stage of a configuration's timed pass: every stage its figure, no stage
// or all together above the timed frame, and in dots (which neither bins nor sets up)
// nothing for the stages that do not run. setUpRuns: the path sets up records.
void expectStagesHangTogether(const Json& c, bool setUpRuns) {
  SCOPED_TRACE(c["name"].text + " " + std::to_string(int(c["distance"].number)));
  const Json& stages = c["stages_us"];
  ASSERT_EQ(stages.kind, Json::Object);
  double sum = 0;
  for (const char* stage : {"transform", "back_faces", "bins", "set_up", "walk", "copies", "between"}) {
    ASSERT_EQ(stages[stage].kind, Json::Number) << stage;
    EXPECT_GE(stages[stage].number, 0) << stage;
    sum += stages[stage].number;
  }
  const double frame = stages["timed_frame"].number;
  EXPECT_GT(frame, 0);
  EXPECT_NEAR(sum, frame, 0.01) << "the stages and what lies between them make the frame";
  EXPECT_GT(stages["transform"].number, 0);
  EXPECT_GT(stages["walk"].number, 0);
  EXPECT_GT(stages["copies"].number, 0);
  const bool fill = c["fill"].truth;
  EXPECT_EQ(stages["back_faces"].number > 0, fill);
  EXPECT_EQ(stages["bins"].number > 0, fill);
  EXPECT_EQ(stages["set_up"].number > 0, fill && setUpRuns);
}

}  // namespace

TEST(Bench, JsonListsEveryConfigurationAtBothDistances) {
  const RunResult run = runLumivo({"--bench", "--json", "--bench-frames", "200"}, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  Json root;
  ASSERT_TRUE(JsonParser(run.out).parse(root)) << run.out;
  ASSERT_EQ(root.kind, Json::Object);
  EXPECT_GT(root["initialisation_ms"].number, 0);
  EXPECT_GT(root["initialise_ms"].number, 0);
  const double frames = root["frames"].number;
  EXPECT_EQ(frames, 200);
  EXPECT_EQ(root["warm_up_frames"].number, 20);

  const Json& configurations = root["configurations"];
  ASSERT_EQ(configurations.kind, Json::Array);
  std::set<std::string> seen;
  for (const Json& c : configurations.items) {
    const std::string style = c["style"].text;
    const bool bump = c["bump"].truth, fill = c["fill"].truth;
    const int distance = static_cast<int>(c["distance"].number);
    seen.insert(style + (fill ? "" : " dots") + (bump ? " bump" : "") + " " + std::to_string(distance));
    EXPECT_EQ(c["frames"].number, frames);
    EXPECT_GT(c["fps"].number, 0);
    EXPECT_LE(c["p10_us"].number, c["median_us"].number) << c["name"].text;
    EXPECT_LE(c["median_us"].number, c["p90_us"].number) << c["name"].text;
    EXPECT_GT(c["pixels_per_frame"].number, 0) << c["name"].text;
    expectStagesHangTogether(c, root["path"].text != "portable");
  }
  const std::set<std::string> expected{"phong plastic 200",
                                       "phong plastic bump 200",
                                       "metal 200",
                                       "metal bump 200",
                                       "phong texture 200",
                                       "phong texture bump 200",
                                       "phong plastic dots 200",
                                       "phong plastic 600",
                                       "phong plastic bump 600",
                                       "metal 600",
                                       "metal bump 600",
                                       "phong texture 600",
                                       "phong texture bump 600",
                                       "phong plastic dots 600"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(configurations.items.size(), expected.size());
  // A nearer object covers more pixels.
  EXPECT_GT(configurations.items[0]["pixels_per_frame"].number, configurations.items[1]["pixels_per_frame"].number);
}

TEST(Bench, TheTableHasARowPerConfigurationAndTheInitialisationTime) {
  const RunResult run = runLumivo({"--bench", "--bench-frames", "200"}, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("initialisation: "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos) << "the banner is not part of the table";
  EXPECT_EQ(run.out.find(".........."), std::string::npos) << "nor are the progress dots";
  for (const char* row : {"phong plastic  ", "phong plastic + bump", "dots (phong plastic)", "metal  ", "metal + bump",
                          "phong texture  ", "phong texture + bump"})
    EXPECT_NE(run.out.find(row), std::string::npos) << row;
  // The split by stage follows the medians, a row per configuration again.
  const size_t split = run.out.find("per stage, mean us per frame");
  ASSERT_NE(split, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("transform back faces   bins  set-up   walk copies between   timed", split),
            std::string::npos) << run.out;
  size_t rows = 0;
  for (size_t at = run.out.find("\nphong plastic + bump ", split); at != std::string::npos;
       at = run.out.find("\nphong plastic + bump ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 2u) << "both distances";
}

TEST(Bench, AFailedStartSaysWhyAndExitsWithItsStatus) {
  const RunResult run = runLumivo({"--bench", "--memory", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("out of memory #1"), std::string::npos) << run.err;
}

// Every SIMD path draws every frame of every configuration to the byte as recorded:
// the digests of a short run match tests/golden/bench-digests.txt.
TEST(Bench, EverySimdPathDrawsTheRecordedFrames) {
  std::ifstream golden(std::string(LUMIVO_SOURCE_DIR) + "/tests/golden/bench-digests.txt");
  ASSERT_TRUE(golden) << "tests/golden/bench-digests.txt is missing";
  std::map<std::string, std::string> expected;
  for (std::string line; std::getline(golden, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t last = line.rfind(" | ");
    expected[line.substr(0, last)] = line.substr(last + 3);
  }
  ASSERT_EQ(expected.size(), 14u);
  for (SimdPath path : runnableSimdPaths()) {
    SCOPED_TRACE(simdPathName(path));
    const ScopedSimdPath scoped(path);
    const RunResult run = runLumivo({"--bench", "--json", "--bench-frames", "100"}, 300);
    ASSERT_EQ(run.status, 0) << run.err;
    Json root;
    ASSERT_TRUE(JsonParser(run.out).parse(root)) << run.out;
    EXPECT_EQ(root["path"].text, simdPathName(path));
    std::map<std::string, std::string> digests;
    for (const Json& c : root["configurations"].items) {
      digests[c["name"].text + " | " + std::to_string(int(c["distance"].number))] = c["digest"].text;
      expectStagesHangTogether(c, path != SimdPath::Portable);
      EXPECT_EQ(c["timed_digest"].text, c["digest"].text) << c["name"].text << ": the stage clock changed a byte";
    }
    EXPECT_EQ(digests, expected);
  }
}

// LUMIVO_SIMD names a path; an unknown name, or a path this CPU cannot run, ends the
// program at the start with a message and status 2.
TEST(Bench, ASimdPathThatCannotRunIsRefused) {
  std::vector<std::pair<std::string, std::string>> refused{{"sse9", "LUMIVO_SIMD=sse9 is not one of portable, simd128, avx2, avx512"},
                                                           {"AVX2", "LUMIVO_SIMD=AVX2 is not one of portable, simd128, avx2, avx512"}};
  for (SimdPath path : kSimdPaths)
    if (!cpuRuns(path))
      refused.push_back({simdPathName(path), "this CPU cannot run that path"});
  const char* before = std::getenv("LUMIVO_SIMD");
  const std::string saved = before ? before : "";
  for (const auto& [name, message] : refused) {
    setenv("LUMIVO_SIMD", name.c_str(), 1);
    const RunResult run = runLumivo({"--bench", "--bench-frames", "10"});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.err.find(message), std::string::npos) << name << ": " << run.err;
  }
  if (before)
    setenv("LUMIVO_SIMD", saved.c_str(), 1);
  else
    unsetenv("LUMIVO_SIMD");
}
