// One frame composed in drawBuffer: the background restored under the last
// object, the object transformed, binned and filled (or dotted), and the
// rectangle to copy to the screen.
#include "frame/frame.h"

#include "frame/rect_copy.h"
#include "geometry/bins.h"
#include "geometry/dots.h"
#include "geometry/transform.h"
#include "platform/stage_clock.h"
#include "shading/tables.h"

void renderFrame(const View& view, FrameRects& rects) {
  Buffers& buffers = state::buffers;
  Object& object = state::object;
  rects.blitRect = rects.restoredRect = rects.frameRect;
  rects.frameRect = emptyRect;
  {
    const StageMark mark(Stage::Copies);
    copyRect(buffers.backgroundBuffer, buffers.drawBuffer, rects.blitRect);
  }
  {
    const StageMark mark(Stage::Transform);
    transformObject(view, state::tables.SphereTable, object, rects.frameRect);
  }
  if (view.fillOn == 1) {
    binFaces(object, buffers, state::bins);
    drawBins(view, object, buffers, state::tables.ShadeTable, state::bins);
  } else {
    const StageMark mark(Stage::Walk);
    drawDots(object, buffers);
  }
  ScreenRect& blitRect = rects.blitRect;
  const ScreenRect& frameRect = rects.frameRect;
  if (frameRect.minX < blitRect.minX) blitRect.minX = frameRect.minX;
  if (frameRect.minY < blitRect.minY) blitRect.minY = frameRect.minY;
  if (frameRect.maxX > blitRect.maxX) blitRect.maxX = frameRect.maxX;
  if (frameRect.maxY > blitRect.maxY) blitRect.maxY = frameRect.maxY;
}
