// The walk's listing of a triangle (listWalk) against the literal reference walk: every
// span's row, both edges' x, the four map coordinates at its start, its offset and its
// pixels, and the drops of the bump fillers' set-up; on triangles of each shape, one that
// runs past the end of the 64 KB buffer, and random ones of mesh size and of any size.
#include <random>
#include <string>
#include <vector>

#include "raster/walk_listing.h"
#include "raster_fixture.h"

namespace {

// The spans the reference draws: its scanlines with at least one pixel.
std::vector<reference::Scanline> referenceSpans(Filler filler, const ScreenVertex v[3]) {
  static uint8_t env[kBlockSize], texture[kBlockSize], bump[kBlockSize], shades[4096], target[kBlockSize];
  std::vector<reference::Scanline> trace;
  reference::fill(filler, v[0], v[1], v[2], {env, texture, bump, shades}, target, &trace);
  std::erase_if(trace, [](const reference::Scanline& s) { return s.pixels <= 0; });
  return trace;
}

::testing::AssertionResult listsAsTheReference(const ScreenVertex v[3]) {
  for (const bool bump : {false, true}) {
    const raster::WalkListing listing = raster::listWalk(v[0], v[1], v[2], bump);
    // The textured fillers step all four coordinates, so the model holds every one.
    const std::vector<reference::Scanline> expected = referenceSpans(bump ? Filler::BumpTextured : Filler::Textured, v);
    const std::string which = std::string(bump ? "bump " : "plain ") + describe(v[0]) + describe(v[1]) + describe(v[2]);
    if (listing.spans.size() != expected.size())
      return ::testing::AssertionFailure() << which << ": " << listing.spans.size() << " spans, the reference draws "
                                           << expected.size();
    for (size_t k = 0; k < expected.size(); ++k) {
      const raster::WalkSpan& s = listing.spans[k];
      const reference::Scanline& e = expected[k];
      const int got[] = {s.row, s.leftX, s.rightX, s.tu, s.tv, s.eu, s.ev, s.offset, s.count};
      const int want[] = {e.row, e.leftX, e.rightX, e.tu, e.tv, e.eu, e.ev, e.offset, e.pixels};
      static const char* const names[] = {"row", "left x", "right x", "tu", "tv", "eu", "ev", "offset", "pixels"};
      for (int i = 0; i < 9; ++i)
        if (got[i] != want[i])
          return ::testing::AssertionFailure() << which << ": span " << k << " " << names[i] << " " << got[i]
                                               << ", the reference " << want[i];
    }
    if (bump) {
      const bool plainDraws = raster::listWalk(v[0], v[1], v[2], false).drawn;
      if (listing.bumpDropped != (plainDraws && reference::bumpSetUpDrops(v[0], v[1], v[2])))
        return ::testing::AssertionFailure() << which << ": the bump set-up's drop is " << listing.bumpDropped;
    }
  }
  return ::testing::AssertionSuccess();
}

struct Shape {
  const char* name;
  ScreenVertex v[3];
};

TEST(WalkListing, ListsTheSpansAndTheWalksValuesOfEachShapeAsTheReferenceWalkHasThem) {
  const Shape shapes[] = {
      {"long edge on the left", {vertex(10, 10, 3, 200, 10, 20), vertex(60, 30, 90, 10, 100, 5), vertex(5, 70, 250, 40, 200, 240)}},
      {"long edge on the right", {vertex(40, 10, 3, 200, 10, 20), vertex(5, 35, 90, 10, 100, 5), vertex(50, 70, 250, 40, 200, 240)}},
      {"flat top", {vertex(10, 20, 0, 0, 0, 0), vertex(80, 20, 255, 0, 244, 0), vertex(40, 60, 0, 255, 0, 244)}},
      {"flat bottom", {vertex(40, 20, 0, 0, 0, 0), vertex(80, 60, 255, 0, 244, 0), vertex(10, 60, 0, 255, 0, 244)}},
      {"one row high", {vertex(100, 50), vertex(101, 50, 9, 9, 9, 9), vertex(180, 51, 200, 100, 50, 25)}},
      {"left of the screen", {vertex(-60, 80, 5, 5, 5, 5), vertex(20, 90, 60, 7, 80, 9), vertex(-10, 130, 7, 90, 9, 120)}},
      {"past the end of the buffer", {vertex(100, 190, 1, 2, 3, 4), vertex(300, 200, 200, 20, 150, 30), vertex(150, 230, 40, 240, 20, 230)}},
  };
  for (const Shape& shape : shapes) {
    EXPECT_TRUE(listsAsTheReference(shape.v)) << shape.name;
    EXPECT_FALSE(raster::listWalk(shape.v[0], shape.v[1], shape.v[2], false).spans.empty()) << shape.name;
  }
  // Row 204 starts 256 bytes before the end: its span comes in two pieces and is listed as one.
  const raster::WalkListing past = raster::listWalk(shapes[6].v[0], shapes[6].v[1], shapes[6].v[2], false);
  bool wrapped = false;
  for (const raster::WalkSpan& s : past.spans) wrapped |= s.offset + s.count > int(kBlockSize);
  EXPECT_TRUE(wrapped);

  const ScreenVertex flat[3] = {vertex(10, 40), vertex(90, 40), vertex(50, 40)};
  const raster::WalkListing none = raster::listWalk(flat[0], flat[1], flat[2], false);
  EXPECT_FALSE(none.drawn);
  EXPECT_TRUE(none.spans.empty());
}

TEST(WalkListing, ListsRandomTrianglesAsTheReferenceWalkDraws) {
  std::mt19937 random(2024);
  auto between = [&](int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(random)); };
  for (int n = 0; n < 1500; ++n) {
    ScreenVertex v[3];
    const bool tiny = n % 3 != 0;
    const int cx = between(-20, 340), cy = between(-20, 220);
    for (auto& p : v)
      p = vertex(int16_t(tiny ? cx + between(-5, 5) : between(-400, 700)),
                 int16_t(tiny ? cy + between(-5, 5) : between(-300, 500)), between(0, 255), between(0, 255),
                 between(0, 244), between(0, 244));
    ASSERT_TRUE(listsAsTheReference(v));
  }
}

}  // namespace
