// --record on the real program: the file is a GIF that standard tools read, holding
// what the screen showed, and frames that do not change the screen add no image.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/gif_frames.h"
#include "support/run_lumivo.h"

namespace {

// What a command prints on standard output, and whether it exited with status 0.
std::string commandOutput(const std::string& command, bool& ok) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ok = false;
    return out;
  }
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  ok = pclose(pipe) == 0;
  return out;
}

size_t linesOf(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The number of images the program says it recorded.
long recordedImages(const std::string& err) {
  const std::string label = "lumivo: recorded ";
  const size_t at = err.find(label);
  return at == std::string::npos ? -1 : std::stol(err.substr(at + label.size()));
}

}  // namespace

TEST(Recording, StandardToolsReadTheFileWithTheImagesRecorded) {
  TempDir dir;
  const std::string gif = dir.file("run.gif");
  const RunResult run =
      runLumivo({"--backend", "headless", "--script", "frames 60; key m; frames 30", "--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  const long images = recordedImages(run.err);
  EXPECT_GT(images, 60) << run.err;

  bool ok = false;
  const std::string identified = commandOutput("identify '" + gif + "'", ok);
  ASSERT_TRUE(ok) << identified;
  EXPECT_EQ(long(linesOf(identified)), images);
  EXPECT_NE(identified.find("GIF 320x200"), std::string::npos) << identified.substr(0, 200);
  const std::string text = commandOutput("giftext '" + gif + "'", ok);
  EXPECT_TRUE(ok);

  const GifFrames frames = readGifFrames(gif);
  EXPECT_EQ(long(frames.images.size()), images);
  EXPECT_EQ(frames.width, 320);
  EXPECT_EQ(frames.height, 200);
  EXPECT_EQ(frames.aspectByte, 38);  // pixels 5 wide for 6 high, as on a 4:3 monitor
  EXPECT_TRUE(frames.loops);
  for (const GifImage& image : frames.images) EXPECT_GE(image.delay, 1);
}

TEST(Recording, TheLastLoopFrameIsTheScreenAShotTakes) {
  TempDir dir;
  const std::string gif = dir.file("run.gif");
  const std::string shot = dir.file("shot.png");
  // The rotation stops in the first pass, so the screen the shot takes stays until the fade-out.
  const RunResult run = runLumivo({"--backend", "headless", "--script", "key space; key space; frames 40; shot " + shot,
                                   "--record", gif, "--record-delay", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const IndexedPng png = readIndexedPng(shot);
  const GifFrames frames = readGifFrames(gif);
  bool found = false;
  for (size_t i = 0; i < frames.images.size() && !found; ++i) {
    if (frames.indices[i] != png.pixels) continue;
    std::vector<uint8_t> colours;
    for (uint8_t p : png.pixels)
      colours.insert(colours.end(), {png.palette[p * 3], png.palette[p * 3 + 1], png.palette[p * 3 + 2]});
    found = frames.colours[i] == colours;
  }
  EXPECT_TRUE(found) << "no image of the recording shows the screen of the shot";
  // The fade-out ends black.
  for (uint8_t c : frames.colours.back()) ASSERT_EQ(c, 0);
}

TEST(Recording, FramesThatChangeNothingAddNoImage) {
  TempDir dir;
  // The rotation stops in the first pass. Then each of three distance keys changes one
  // frame, and the frames in between are the same as the one before them.
  const auto images = [&](const std::string& script) {
    const std::string gif = dir.file("run.gif");
    const RunResult run =
        runLumivo({"--backend", "headless", "--script", script, "--record", gif, "--record-delay", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    return long(readGifFrames(gif).images.size());
  };
  const long still = images("key x; key space; frames 60");
  const long moved = images("key x; key space; frames 10; key a; frames 10; key a; frames 10; key a; frames 30");
  EXPECT_EQ(moved, still + 3);
}

TEST(Recording, AnUnwritableFileStopsTheStart) {
  const RunResult run = runLumivo({"--backend", "headless", "--record", "/no/such/dir/run.gif"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/no/such/dir/run.gif"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos);
}
