// Every way the start can fail, each with its message after the right number of dots,
// the failure line and exit status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_lumivo.h"

namespace {

const char kPrompt[] = "   Press a key to start demo";
const char kFailureLine[] = "\ninitialization failed. press a key to quit...";

// What follows the prompt: the dots, then the message on its own line, then the failure
// line, which the end of the program closes so that a shell's prompt starts a line.
std::string expectedTail(int dots, const std::string& message) {
  return std::string(kPrompt) + std::string(dots, '.') + "\n" + message + kFailureLine + "\n";
}

void expectFailure(const RunResult& run, int dots, const std::string& message) {
  EXPECT_EQ(run.status, 1) << run.err;
  const size_t at = run.out.find(kPrompt);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at), expectedTail(dots, message));
}

RunResult runIn(const TempDir& dir, const std::string& script = "frames 2") {
  return runLumivo({"--backend", "headless", "--data", dir.path().string(), "--script", script});
}

// positions, texture coordinates and normals for count vertices, all in range
std::vector<int16_t> records(int count, int fields, int16_t value) { return std::vector<int16_t>(count * fields, value); }

}  // namespace

TEST(InitFailure, EachAllocationReportsItsBuffer) {
  for (int buffer = 1; buffer <= 6; ++buffer) {
    const std::string memory = std::to_string(64 * (buffer - 1) + 63);
    const RunResult run = runLumivo({"--backend", "headless", "--memory", memory, "--script", "frames 2"});
    expectFailure(run, 1, "   *** out of memory #" + std::to_string(buffer));
  }
  const RunResult enough = runLumivo({"--backend", "headless", "--memory", "384", "--script", "frames 2"});
  EXPECT_EQ(enough.status, 0);
}

namespace {

const struct {
  const char* file;
  int dots;
  const char* script;
} kEveryFile[] = {
    {"texture.raw", 2, "frames 2"}, {"texture.pal", 2, "frames 2"}, {"bumpmap.raw", 6, "frames 2"},
    {"mask.vtx", 7, "frames 2"},    {"mask.txr", 7, "frames 2"},    {"mask.nrm", 7, "frames 2"},
    {"mask.fct", 7, "frames 2"},    {"zolte.raw", 8, "frames 2"},   {"refmap.raw", 8, "frames 2; key m; frames 2"},
};

}  // namespace

TEST(InitFailure, EachMissingFileAfterTheRightNumberOfDots) {
  for (const auto& c : kEveryFile) {
    TempDir dir;
    copyDefaultAssets(dir.path(), {c.file});
    SCOPED_TRACE(c.file);
    expectFailure(runIn(dir, c.script), c.dots, std::string("   *** can't open '") + c.file + "'");
  }
}

// Only a regular file is read: a directory is named as such; a FIFO nobody writes to and
// a device that never ends are not opened (nor waited on) at all.
TEST(InitFailure, EachFileThatIsNotARegularFileIsRefused) {
  for (const auto& c : kEveryFile) {
    SCOPED_TRACE(c.file);
    for (const char* kind : {"directory", "fifo", "link to /dev/zero"}) {
      SCOPED_TRACE(kind);
      TempDir dir;
      copyDefaultAssets(dir.path(), {c.file});
      const std::filesystem::path path = dir.path() / c.file;
      const std::string what = kind;
      if (what == "directory") std::filesystem::create_directory(path);
      if (what == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      }
      if (what == "link to /dev/zero") std::filesystem::create_symlink("/dev/zero", path);
      const std::string message = what == "directory" ? std::string("   *** '") + c.file + "' is a directory, not a file"
                                                      : std::string("   *** can't open '") + c.file + "'";
      expectFailure(runIn(dir, c.script), c.dots, message);
    }
  }
}

TEST(InitFailure, MeshCountLimits) {
  const struct {
    const char* name;
    uint16_t vertices, texCoords, normals, faces;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"979 of each", 979, 979, 979, 0, nullptr},
      {"no vertices, no faces", 0, 0, 0, 0, nullptr},
      {"980 positions", 980, 979, 979, 0, "   *** internal error #2"},
      {"32768 positions", 32768, 979, 979, 0, "   *** internal error #2"},
      {"980 texture coordinates", 979, 980, 979, 0, "   *** internal error #6"},
      {"980 normals", 979, 979, 980, 0, "   *** internal error #3"},
      {"normal count differs", 979, 979, 978, 0, "   *** internal error #4"},
      {"1619 faces", 10, 10, 10, 1619, nullptr},
      {"1620 faces", 10, 10, 10, 1620, "   *** internal error #5"},
      {"more texture coordinates than vertices", 10, 20, 10, 1, nullptr},
      {"fewer texture coordinates than vertices", 10, 9, 10, 1, "   *** 'mask.txr' has fewer records than 'mask.vtx'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copyDefaultAssets(dir.path());
    // Counts past a limit are rejected before their records are read, so those files hold a count only.
    auto sized = [](uint16_t count, uint16_t limit, int fields, int16_t value) {
      return meshFile(count, count < limit ? records(count, fields, value) : std::vector<int16_t>{});
    };
    writeBytes(dir.file("mask.vtx"), sized(c.vertices, 980, 3, 100));
    writeBytes(dir.file("mask.txr"), sized(c.texCoords, 980, 2, 5));
    writeBytes(dir.file("mask.nrm"), sized(c.normals, 980, 3, 0));
    std::vector<int16_t> faceIndices;
    for (int f = 0; f < c.faces && c.faces < 1620; ++f) faceIndices.insert(faceIndices.end(), {0, 1, 2});
    writeBytes(dir.file("mask.fct"), meshFile(c.faces, faceIndices));
    const RunResult run = runIn(dir);
    if (c.message) {
      expectFailure(run, 7, c.message);
    } else {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_NE(run.out.find("      Vertices in Object        - " + std::to_string(c.vertices) + "\n"), std::string::npos)
          << run.out;
      EXPECT_NE(run.out.find("      Faces in Object           - " + std::to_string(c.faces) + "\n"), std::string::npos);
    }
  }
}

TEST(InitFailure, BrokenMeshFilesAreRejectedWithAMessage) {
  const struct {
    const char* name;
    const char* file;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"face index past the vertices", "mask.fct", meshFile(1, {0, 1, 3}),
       "   *** face 0 of 'mask.fct' names vertex 3 of 3"},
      {"positions shorter than their count", "mask.vtx", meshFile(3, {1, 2, 3, 4}),
       "   *** 'mask.vtx' is shorter than its count says"},
      {"no count at all", "mask.nrm", {7}, "   *** 'mask.nrm' is shorter than its count says"},
      {"faces shorter than their count", "mask.fct", meshFile(2, {0, 1, 2}),
       "   *** 'mask.fct' is shorter than its count says"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    copyDefaultAssets(dir.path());
    writeBytes(dir.file("mask.vtx"), meshFile(3, {0, 0, 0, 100, 0, 0, 0, 0, 100}));
    writeBytes(dir.file("mask.txr"), meshFile(3, {0, 0, 0, 0, 0, 0}));
    writeBytes(dir.file("mask.nrm"), meshFile(3, {0, -256, 0, 0, -256, 0, 0, -256, 0}));
    writeBytes(dir.file("mask.fct"), meshFile(1, {0, 1, 2}));
    writeBytes(dir.file(c.file), c.bytes);
    expectFailure(runIn(dir), 7, c.message);
  }
}

TEST(InitFailure, MismatchedNormalCountIsFoundOnlyAfterBothFilesWereRead) {
  TempDir dir;
  copyDefaultAssets(dir.path(), {"mask.fct"});
  writeBytes(dir.file("mask.vtx"), meshFile(2, records(2, 3, 0)));
  writeBytes(dir.file("mask.txr"), meshFile(2, records(2, 2, 0)));
  // The mismatch is found before the faces file is opened...
  writeBytes(dir.file("mask.nrm"), meshFile(3, records(3, 3, 0)));
  expectFailure(runIn(dir), 7, "   *** internal error #4");
  // ...but only after the normals were read: a short normals file is reported first.
  writeBytes(dir.file("mask.nrm"), meshFile(3, records(1, 3, 0)));
  expectFailure(runIn(dir), 7, "   *** 'mask.nrm' is shorter than its count says");
}
