// What the magnifier and the slow motion show, as JSON text for a page that shows the
// views with readouts of its own beside them: the same numbers the views are drawn from.
#pragma once
#include <optional>
#include <string>

#include "host/xray/frame_xray.h"
#include "host/xray/slow_motion.h"

namespace host {

// The face under the magnifier (an index into x.faces, or none), its vertices, the walk's
// set-up and every span with the fixed-point values the walk holds (x 10.6, u and v 8.8,
// as the walk has them: x signed, u and v unsigned), the span singled out (-1: none) and
// the screen pixel it was picked at, if it was.
struct PickedPixel {
  int x = 0, y = 0;
};
std::string magnifierJson(const FrameXray& x, const View& view, std::optional<int> face, int span,
                          std::optional<PickedPixel> picked);

// Where the slow motion stands: faces shown of all, held, its speed, the face just drawn.
std::string slowMotionJson(const SlowMotion& slow);

}  // namespace host
