// One frame composed in drawBuffer.
#pragma once
#include "geometry/view.h"

// The object's screen rectangle this frame, and the part of the screen the frame changes.
struct FrameRects {
  ScreenRect frameRect = fullScreenRect;
  ScreenRect blitRect = fullScreenRect;
  ScreenRect restoredRect = fullScreenRect;  // the background copied back this frame: the last frameRect
};

// Restores the background under the last object, draws the object as the view shows it,
// and leaves in blitRect what must be copied to the screen: the old and the new rectangle.
// Reads the object, the shading tables and the six buffers; writes drawBuffer and the bins.
void renderFrame(const View& view, FrameRects& rects);
