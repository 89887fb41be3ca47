// What the renderer did with each face of the frame last drawn, worked out again from
// the object's screen vertices and the view by the portable rules: front or back, the
// depth bin after any overflow, the drawing order, the filler, and the bin of the face
// that drew each pixel last. The frame itself is never touched.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "frame/frame.h"
#include "geometry/view.h"
#include "host/xray/stage_history.h"

namespace host {

struct FaceXray {
  int index = 0;
  bool front = false;
  int wantedBin = 0;            // the sum of the depths >> 11, plus 40, before any check
  std::optional<int> bin;       // after any overflow; none when back-facing or dropped
  bool movedOn = false;         // its bin was full: a farther one took it
  bool outOfRange = false;      // dropped: the wanted bin is outside 0..79
  bool noRoom = false;          // dropped: every bin from the wanted one on was full
  std::optional<int> order;     // its place in the drawing order; none when not drawn
  ScreenVertex vertices[3] = {};
  const char* filler = nullptr; // the filler that drew it; none when not drawn
};

constexpr int kNoBin = 255;  // in the bins map: no face drew the pixel

struct FrameXray {
  std::vector<FaceXray> faces;  // in file order
  int frontFaces = 0, backFaces = 0, drawnFaces = 0, movedOn = 0, dropped = 0;
  int droppedOutOfRange = 0, droppedNoRoom = 0;
  std::array<int, 80> facesPerBin{}, movedOnPerBin{};
  // Each screen pixel's bin of the face that drew it last, or kNoBin; and whether that
  // face was moved on by a full bin.
  std::vector<uint8_t> binsMap, movedMap;
  ScreenRect restored{};  // the background copied back under the last object
  ScreenRect copied{};    // the rectangle copied to video memory
  bool filled = true;     // false in dot mode, which draws no face
  StageHistory stages;    // the stage times of the frames last timed; the caller's to fill
};

// The frame last drawn with view and rects, from the object's screen vertices.
FrameXray gatherFrameXray(const View& view, const FrameRects& rects);

// The bytes a rectangle copy moves: whole groups of 4 columns, as copyRect moves them.
uint32_t rectBytes(const ScreenRect& rect);

}  // namespace host
