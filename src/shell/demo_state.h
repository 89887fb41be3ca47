// The state of the running demo that several parts read: the view, the frame's
// rectangles and the palette in force.
#pragma once
#include "frame/frame.h"
#include "geometry/view.h"
#include "shading/tables.h"
#include "shell/controls.h"

struct DemoState {
  View view;
  LoopSpeeds speeds = kStartSpeeds;  // the frame loop's rotation speeds
  FrameRects rects;
  Palette* currentPalette = &state::tables.stylePalette;  // set only by the style switches

  // The values the frame loop starts from: the start view and speeds, and both rectangles
  // the full screen so that the first frame restores the whole image. The palette stays as it is.
  void setStartValues();
  // The view alone: rotating, no bump mapping, filled faces, angles 127 and 20, distance
  // 200; the style stays as it is.
  void setStartView();
};

namespace state {
extern DemoState demo;
}
