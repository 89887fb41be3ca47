// The slow motion's picture and the magnifier's pick on a small scene of overlapping
// triangles: with every face the replay is the frame as drawn, each face adds only its
// own pixels, the face picked at a pixel is the last one that covers it, and neither
// drawBuffer nor the fillers' state is touched; in each style, with and without bump mapping.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/frame.h"
#include "host/xray/face_replay.h"
#include "host/xray/magnifier.h"
#include "raster/coverage.h"
#include "raster/raster_state.h"
#include "unit/geometry/geometry_fixture.h"

namespace {

class FaceReplayTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    for (uint32_t k = 0; k < kBlockSize; ++k) {
      state::buffers.backgroundBuffer[k] = uint8_t(1 + k % 97);
      state::buffers.envMap[k] = uint8_t(100 + k % 131);
      state::buffers.textureMap[k] = uint8_t(k % 32);
      state::buffers.bumpMap[k] = uint8_t((k * 7) % 5);
    }
    for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = uint8_t(200 + i % 53);
    // Six triangles that overlap, at depths far apart so that they fall in different bins.
    std::vector<Point3> points;
    for (int i = 0; i < 6; ++i) {
      const int16_t x = int16_t((-40 + 12 * i) * 200), y = int16_t((-30 + 7 * (i % 3)) * 200);
      const int16_t z = int16_t(-6000 + 2600 * ((i * 5) % 6));
      points.push_back({x, y, z});
      points.push_back({x, int16_t(y + 50 * 200), z});
      points.push_back({int16_t(x + 45 * 200), y, z});
    }
    setModel({points[0], points[1], points[2], points[3], points[4], points[5], points[6], points[7], points[8],
              points[9], points[10], points[11], points[12], points[13], points[14], points[15], points[16],
              points[17]});
    for (uint16_t i = 0; i < 6; ++i) {
      setFace(i, uint16_t(3 * i), uint16_t(3 * i + 1), uint16_t(3 * i + 2));
      state::object.modelVertices[3 * i + 1].x = state::object.modelVertices[3 * i].x;
    }
    state::object.faceCount = 6;
    state::demo.rects.frameRect = fullScreenRect;
  }
};

struct Style {
  RenderStyle style;
  int16_t bump;
};

TEST_F(FaceReplayTest, ReplaysTheFrameFaceByFaceAndPicksTheFaceDrawnLastAtAPixel) {
  for (const Style s : {Style{PhongPlastic, 0}, Style{PhongPlastic, 1}, Style{PhongTexture, 0}, Style{PhongTexture, 1}}) {
    SCOPED_TRACE(testing::Message() << "style " << int(s.style) << " bump " << s.bump);
    state::demo.view.renderStyle = s.style;
    state::demo.view.bumpOn = s.bump;
    state::demo.rects.frameRect = fullScreenRect;
    renderFrame(state::demo.view, state::demo.rects);
    const std::vector<uint8_t> frame(state::buffers.drawBuffer, state::buffers.drawBuffer + kBlockSize);
    std::vector<uint8_t> walkBefore(sizeof(raster::EdgeWalk));
    std::memcpy(walkBefore.data(), &state::raster.edgeWalk, sizeof(raster::EdgeWalk));

    const host::FrameXray x = host::gatherFrameXray(state::demo.view, state::demo.rects);
    const std::vector<int> order = host::drawingOrder(x);
    ASSERT_GE(order.size(), 5u);

    // Each face's pixels, and the last face in drawing order to cover each pixel.
    std::vector<int> owner(kScreenBytes, -1);
    std::vector<std::vector<uint8_t>> covered;
    for (int k = 0; k < int(order.size()); ++k) {
      const host::FaceXray& f = x.faces[size_t(order[size_t(k)])];
      covered.emplace_back(kBlockSize, 0);
      coverTriangle(f.vertices[0], f.vertices[1], f.vertices[2], s.bump != 0, 1, covered.back().data());
      for (uint32_t p = 0; p < kScreenBytes; ++p)
        if (covered.back()[p]) owner[p] = order[size_t(k)];
    }
    int overlapped = 0;
    std::vector<uint8_t> previous = host::replayFaces(x, order, 0, state::demo.view);
    EXPECT_TRUE(std::equal(previous.begin(), previous.begin() + kScreenBytes, state::buffers.backgroundBuffer));
    for (int k = 1; k <= int(order.size()); ++k) {
      const std::vector<uint8_t> now = host::replayFaces(x, order, k, state::demo.view);
      int changed = 0;
      for (uint32_t p = 0; p < kScreenBytes; ++p)
        if (now[p] != previous[p]) {
          ++changed;
          ASSERT_TRUE(covered[size_t(k - 1)][p]) << "face " << k << " changed pixel " << p << " outside its own";
        }
      EXPECT_GT(changed, 0) << "face " << k << " added nothing";
      previous = now;
    }
    EXPECT_TRUE(std::equal(previous.begin(), previous.begin() + kScreenBytes, frame.begin()))
        << "with every face the replay is not the frame";

    for (uint32_t p = 0; p < kScreenBytes; p += 3) {
      const std::optional<int> picked = host::faceAt(x, order, int(p % 320), int(p / 320), s.bump != 0);
      ASSERT_EQ(picked.value_or(-1), owner[p]) << "at " << p % 320 << "," << p / 320;
      overlapped += owner[p] >= 0 && picked && *picked != order.back();
    }
    EXPECT_GT(overlapped, 100) << "the scene shows little of the faces below the last";

    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), state::buffers.drawBuffer)) << "drawBuffer was written";
    EXPECT_EQ(std::memcmp(walkBefore.data(), &state::raster.edgeWalk, sizeof(raster::EdgeWalk)), 0)
        << "the fillers' chains were left changed";
  }
}

TEST_F(FaceReplayTest, TheMagnifiersCaptionNamesTheFaceItsPlaceAndItsScreenVertices) {
  renderFrame(state::demo.view, state::demo.rects);
  const host::FrameXray x = host::gatherFrameXray(state::demo.view, state::demo.rects);
  for (const host::FaceXray& f : x.faces) {
    const std::string caption = host::magnifierCaption(f);
    std::string expected = "face " + std::to_string(f.index) + ", order " + std::to_string(f.order.value_or(-1)) +
                           ", bin " + std::to_string(f.bin.value_or(-1));
    for (const ScreenVertex& v : f.vertices) expected += " (" + std::to_string(v.x) + "," + std::to_string(v.y) + ")";
    ASSERT_TRUE(f.order.has_value());
    EXPECT_EQ(caption, expected);
  }
}

// The face buttons and F7 / F8 of both hosts: a step in drawing order, round either end;
// from no face, or a face the frame did not draw, the first drawn on, the last back.
TEST_F(FaceReplayTest, AFaceInOrderStepsThroughTheDrawingOrderRoundItsEnds) {
  renderFrame(state::demo.view, state::demo.rects);
  host::FrameXray x = host::gatherFrameXray(state::demo.view, state::demo.rects);
  const std::vector<int> order = host::drawingOrder(x);
  ASSERT_GE(order.size(), 5u);
  const int n = int(order.size());
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(testing::Message() << "from the face drawn " << k << "th");
    EXPECT_EQ(host::faceInOrder(x, order[size_t(k)], 1), order[size_t((k + 1) % n)]);
    EXPECT_EQ(host::faceInOrder(x, order[size_t(k)], -1), order[size_t((k + n - 1) % n)]);
  }
  const std::optional<int> noFaces[] = {std::nullopt, -1, int(x.faces.size())};
  for (const std::optional<int> none : noFaces) {
    EXPECT_EQ(host::faceInOrder(x, none, 1), order.front());
    EXPECT_EQ(host::faceInOrder(x, none, -1), order.back());
  }
  x.faces[size_t(order[2])].order.reset();  // as a face the frame did not draw
  EXPECT_EQ(host::faceInOrder(x, order[2], 1), order.front());
  EXPECT_EQ(host::faceInOrder(x, order[2], -1), order.back());
}

}  // namespace
