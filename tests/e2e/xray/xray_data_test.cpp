// The X-ray's data (`xray NAME`: NAME.json and NAME-bins.png) against a computation of
// the test's own from the screen vertices it reports: the front test, the bins with their
// overflow and drops, the drawing order, and every pixel of the bins map by the literal
// reference rasterizer. On the default object and on a mesh made to crowd the bins, leave
// their range at both ends, and draw slivers and faces far past the screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/processes.h"
#include "support/run_lumivo.h"
#include "unit/raster/reference_raster.h"

namespace {

struct Vertex3 {
  int16_t x, y, z;
};

// A mesh in the demo's files: every normal (0, 0, -256), texture coordinates from the index.
void writeMesh(const TempDir& dir, const std::vector<Vertex3>& vertices, const std::vector<std::array<int, 3>>& faces) {
  copyDefaultAssets(dir.path(), {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct"});
  std::vector<int16_t> xyz, uv, normals, corners;
  for (size_t k = 0; k < vertices.size(); ++k) {
    xyz.insert(xyz.end(), {vertices[k].x, vertices[k].y, vertices[k].z});
    uv.insert(uv.end(), {int16_t(k * 37 % 256), int16_t(k * 91 % 256)});
    normals.insert(normals.end(), {0, 0, -256});
  }
  for (const auto& f : faces) corners.insert(corners.end(), {int16_t(f[0]), int16_t(f[1]), int16_t(f[2])});
  writeBytes(dir.file("mask.vtx"), meshFile(uint16_t(vertices.size()), xyz));
  writeBytes(dir.file("mask.txr"), meshFile(uint16_t(vertices.size()), uv));
  writeBytes(dir.file("mask.nrm"), meshFile(uint16_t(vertices.size()), normals));
  writeBytes(dir.file("mask.fct"), meshFile(uint16_t(faces.size()), corners));
}

// Three hundred faces in each winding on one far triangle (the far end of the bins, where
// those past 128 have no farther bin) and on one near triangle (bins overflowing into the
// next), faces beyond both ends of the bins, slivers, and faces reaching far past the screen.
void writeStressMesh(const TempDir& dir) {
  std::vector<Vertex3> v = {{6300, 26800, 0},   {6700, 26800, 40}, {6500, 27100, 0},    // far
                            {-60, 0, -40},      {60, 0, -40},      {0, 0, 50},          // near
                            {7000, 29000, 0},   {7000, 29000, 0},  {7000, 29000, 0},    // beyond 79
                            {-7000, -29000, 0}, {-7000, -29000, 0}, {-7000, -29000, 0}}; // below 0
  std::vector<std::array<int, 3>> f;
  for (int i = 0; i < 300; ++i) f.insert(f.end(), {{0, 1, 2}, {0, 2, 1}, {3, 4, 5}, {3, 5, 4}});
  f.insert(f.end(), {{6, 7, 8}, {9, 10, 11}});
  for (int i = 0; i < 40; ++i) {
    const int first = int(v.size());
    const int16_t x = int16_t(-150 + 7 * i), y = int16_t(-90 + 4 * i);
    v.insert(v.end(), {{x, 0, y}, {int16_t(x + 120), 0, int16_t(y + 1 + i % 3)}, {int16_t(x + 240), 0, int16_t(y + 2)}});
    f.push_back({first, first + 1 + i % 2, first + 2 - i % 2});
  }
  const int huge = int(v.size());
  v.insert(v.end(), {{-9000, 0, -9000}, {9000, 0, -9000}, {9000, 0, 9000}, {-9000, 0, 9000}});
  f.insert(f.end(), {{huge, huge + 1, huge + 2}, {huge, huge + 2, huge + 3}, {huge, huge + 2, huge + 1}});
  writeMesh(dir, v, f);
}

ScreenVertex vertexOf(const Json& v) {
  auto n = [&](const char* key) { return int16_t(v[key].number); };
  return {n("x"), n("y"), n("z"), n("tu"), n("tv"), n("eu"), n("ev")};
}

struct Expected {
  std::vector<bool> front;
  std::vector<int> bin, order;  // -1: none
  std::vector<uint8_t> binsMap;
  int movedOn = 0, outOfRange = 0, noRoom = 0;
};

// The renderer's rules written out again: a face is in front when its screen vertices run
// counter-clockwise or lie on a line; its bin is the sum of its depths >> 11, plus 40; the
// front faces go in face order into bins of 128, a full bin handing the face to the next
// farther one; the bins are drawn far to near, each in the order it was filled.
Expected expectedFrom(const std::vector<std::array<ScreenVertex, 3>>& faces, reference::Filler filler) {
  Expected e;
  const size_t n = faces.size();
  e.front.resize(n), e.bin.assign(n, -1), e.order.assign(n, -1);
  std::vector<std::vector<int>> bins(80);
  for (size_t i = 0; i < n; ++i) {
    const auto& [a, b, c] = faces[i];
    const long long turn = (long long)(b.x - a.x) * (a.y - c.y) - (long long)(b.y - a.y) * (a.x - c.x);
    e.front[i] = turn >= 0;
    if (!e.front[i]) continue;
    int bin = (a.z >> 11) + (b.z >> 11) + (c.z >> 11) + 40;
    if (bin < 0 || bin > 79) {
      ++e.outOfRange;
      continue;
    }
    const int wanted = bin;
    while (bin < 80 && bins[size_t(bin)].size() == 128) ++bin;
    if (bin == 80) {
      ++e.noRoom;
      continue;
    }
    e.movedOn += bin != wanted;
    e.bin[i] = bin;
    bins[size_t(bin)].push_back(int(i));
  }
  // Every map and shade entry holds the face's bin, so whatever a filler reads, a pixel it
  // writes is the bin; a bump map of zeros pushes no pixel off its place.
  static uint8_t env[65536], texture[65536], bump[65536], shades[4096], target[65536];
  std::memset(bump, 0, sizeof bump);
  std::memset(texture, 0, sizeof texture);
  std::memset(target, 255, sizeof target);
  int order = 0;
  for (int b = 79; b >= 0; --b)
    for (int i : bins[size_t(b)]) {
      e.order[size_t(i)] = order++;
      std::memset(env, b, sizeof env);
      std::memset(shades, b, sizeof shades);
      reference::fill(filler, faces[size_t(i)][0], faces[size_t(i)][1], faces[size_t(i)][2],
                      {env, texture, bump, shades}, target);
    }
  e.binsMap.assign(target, target + 64000);
  return e;
}

struct Case {
  const char* name;
  bool stress;  // the stress mesh, else the default object
  const char* keys;
  reference::Filler filler;
  const char* fillerName;
};

const Case kCases[] = {
    {"default object, phong plastic", false, "", reference::Filler::Env, "fillEnvTriangle"},
    {"default object, phong texture with bump mapping", false, "frames 1; key t; frames 2; key b; frames 2;",
     reference::Filler::BumpTextured, "fillBumpTexturedTriangle"},
    {"stress mesh, metal", true, "frames 1; key space; frames 1; key m; frames 2;", reference::Filler::Env, "fillEnvTriangle"},
    {"stress mesh, metal with bump mapping", true, "frames 1; key space; frames 1; key m; frames 2; key b; frames 2;", reference::Filler::BumpEnv,
     "fillBumpEnvTriangle"},
    {"stress mesh, phong texture", true, "frames 1; key space; frames 1; key t; frames 2;", reference::Filler::Textured, "fillTexturedTriangle"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class XrayData : public testing::TestWithParam<Case> {};

TEST_P(XrayData, MatchesAnIndependentComputationFaceByFaceAndPixelByPixel) {
  const Case& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {"--backend", "headless"};
  if (c.stress) {
    writeStressMesh(dir);
    args.insert(args.end(), {"--data", dir.path().string()});
  }
  const std::string name = dir.file("x");
  args.insert(args.end(), {"--script", std::string(c.keys) + "frames 3; xray " + name});
  const RunResult run = runLumivo(args);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::vector<uint8_t> text = readBytes(name + ".json");
  Json root;
  ASSERT_TRUE(JsonParser(std::string(text.begin(), text.end())).parse(root)) << "x.json is not JSON";
  const Json& faces = root["faces"];
  ASSERT_EQ(faces.kind, Json::Array);
  ASSERT_FALSE(faces.items.empty());
  std::vector<std::array<ScreenVertex, 3>> vertices;
  for (const Json& f : faces.items) {
    const Json& v = f["vertices"];
    ASSERT_EQ(v.items.size(), 3u);
    vertices.push_back({vertexOf(v.items[0]), vertexOf(v.items[1]), vertexOf(v.items[2])});
  }
  const Expected e = expectedFrom(vertices, c.filler);

  auto orNone = [](const Json& j) { return j.kind == Json::Null ? -1 : int(j.number); };
  int drawn = 0;
  for (size_t i = 0; i < faces.items.size(); ++i) {
    const Json& f = faces.items[i];
    SCOPED_TRACE(std::string(c.name) + ", face " + std::to_string(i));
    ASSERT_EQ(f["index"].number, double(i));
    ASSERT_EQ(f["front"].truth, bool(e.front[i]));
    ASSERT_EQ(orNone(f["bin"]), e.bin[i]);
    ASSERT_EQ(orNone(f["order"]), e.order[i]);
    if (e.order[i] >= 0) {
      ASSERT_EQ(f["filler"].text, c.fillerName);
      ++drawn;
    } else {
      ASSERT_EQ(f["filler"].kind, Json::Null);
    }
  }
  EXPECT_EQ(root["counts"]["drawn"].number, drawn) << c.name;
  EXPECT_EQ(root["counts"]["movedOn"].number, e.movedOn) << c.name;
  EXPECT_EQ(root["counts"]["dropped"].number, e.outOfRange + e.noRoom) << c.name;
  if (c.stress) {
    // The mesh does what it was made for.
    EXPECT_GT(e.movedOn, 100) << c.name;
    EXPECT_GT(e.noRoom, 100) << c.name << ", moved on " << e.movedOn;
    EXPECT_EQ(e.outOfRange, 2) << c.name;
  }

  const IndexedPng bins = readIndexedPng(name + "-bins.png");
  ASSERT_EQ(bins.width, 320);
  ASSERT_EQ(bins.height, 200);
  int covered = 0, wrong = 0, firstWrong = -1;
  for (int k = 0; k < 64000; ++k) {
    covered += e.binsMap[size_t(k)] != 255;
    if (bins.pixels[size_t(k)] != e.binsMap[size_t(k)] && wrong++ == 0) firstWrong = k;
  }
  EXPECT_EQ(wrong, 0) << c.name << ": first at x " << firstWrong % 320 << ", y " << firstWrong / 320;
  EXPECT_GT(covered, 500) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Frames, XrayData, testing::ValuesIn(kCases));

}  // namespace

// Ahead of the first frame nothing is set up yet: the data says so and every view is written.
TEST(XrayBeforeTheFirstFrame, WritesAFrameWithoutFacesAndEveryView) {
  TempDir dir;
  const std::string name = dir.file("early");
  const RunResult run = runLumivo({"--backend", "headless", "--script", "xray " + name});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = readText(name + ".json");
  Json root;
  ASSERT_TRUE(JsonParser(text).parse(root)) << text;
  EXPECT_EQ(root["counts"]["faces"].number, 0);
  EXPECT_TRUE(root["faces"].items.empty());
  for (const char* view : {"bins", "depth", "faces", "copies", "palette", "maps"})
    EXPECT_TRUE(std::filesystem::exists(name + "-" + view + ".png")) << view;
}
