/*
 * Replays a frame's faces in drawing order at a set rate and paints how far it has got. start
 * gathers the X-ray and the order together, as order_ holds indices into x_.faces. advance, hold
 * and step only move the count shown_ and its time base; render then brings target_, a picture of
 * palette indices, level with shown_ and paints it at double size.
 */
#include "host/xray/slow_motion.h"

#include <algorithm>
#include <cstdio>

#include "host/xray/face_replay.h"
#include "host/xray/xray_views.h"
#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "raster/fillers.h"
#include "shell/demo_state.h"

namespace host {
namespace {

constexpr int kTop = 24;
constexpr uint32_t kDrawnColour = 0xFF40FF, kBackground = 0x101014;

std::string format(const char* f, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, f, values...);
  return text;
}

}  // namespace

void SlowMotion::start(const View& view, uint64_t micros) {
  on_ = true, held_ = false;
  view_ = view;
  x_ = gatherFrameXray(view, state::demo.rects);
  order_ = drawingOrder(x_);
  shown_ = startShown_ = 0;
  since_ = micros;
  // No count of faces is below -1, so the next render draws the picture anew from the new frame.
  drawnInTarget_ = -1;
}

bool SlowMotion::advance(uint64_t micros) {
  if (!animating()) return false;
  // Faces due since the last change: at 64 a second, 500000 microseconds give 32, so a count that
  // started at 10 reaches 42. The times are unsigned, so micros must not lie before since_.
  const uint64_t due = (micros - since_) * uint64_t(speed_) / 1000000;
  const int next = int(std::min<uint64_t>(uint64_t(startShown_) + due, order_.size()));
  // since_ stays as it is until a face falls due, so short waits add up; moved at every call, a
  // slow speed would never reach its next face.
  if (next == shown_) return false;
  shown_ = next;
  // Counted afresh from here, so a change of speed never jumps.
  startShown_ = shown_, since_ = micros;
  return true;
}

void SlowMotion::hold(uint64_t micros) {
  held_ = !held_;
  // Counting starts again from now, so the time spent held does not bring a burst of faces on
  // release.
  startShown_ = shown_, since_ = micros;
}

void SlowMotion::step(int faces) {
  // Stepping always holds, or the next advance would run on from the face chosen. since_ needs no
  // change, as hold sets it on release.
  held_ = true;
  shown_ = std::clamp(shown_ + faces, 0, int(order_.size()));
  startShown_ = shown_;
}

Canvas SlowMotion::render(bool windowKeys) {
  // A face painted over others cannot be taken off again, so going back means a replay from the
  // background, as does the first picture after start.
  if (drawnInTarget_ < 0 || shown_ < drawnInTarget_) {
    target_ = replayFaces(x_, order_, shown_, view_);
  } else if (shown_ > drawnInTarget_) {
    // Only the faces added since: the picture so far already holds the others.
    const std::vector<int> added(order_.begin() + drawnInTarget_, order_.begin() + shown_);
    drawFacesOnto(x_, added, view_, target_);
  }
  drawnInTarget_ = shown_;

  Canvas c(kViewWidth, kViewHeight, kBackground);
  const int total = int(order_.size());
  std::string what;
  if (!x_.filled) {
    what = "vertex dots: no face is drawn";
  } else if (shown_ == 0) {
    what = format("the background; %d faces to draw", total);
  } else {
    // shown_ is a count, so the last face drawn stands at shown_ - 1; the branch above has dealt
    // with zero.
    const FaceXray& f = x_.faces[size_t(order_[size_t(shown_ - 1)])];
    what = format("face %d of %d: index %d, order %d, bin %d", shown_, total, f.index, *f.order, f.bin.value_or(-1));
  }
  const uint8_t* dac = machine::dac();
  for (int y = 0; y < 200; ++y)
    for (int px = 0; px < 320; ++px) {
      // Three bytes for each palette entry. They are read at every render, so the picture takes
      // the palette as it is now, not as it was at start.
      const uint8_t* e = dac + 3 * target_[size_t(y) * 320 + size_t(px)];
      const uint32_t colour = uint32_t(machine::dacTo8Bit(e[0])) << 16 | uint32_t(machine::dacTo8Bit(e[1])) << 8 |
                              machine::dacTo8Bit(e[2]);
      c.fill(px * 2, kTop + y * 2, 2, 2, colour);
    }
  if (shown_ > 0) {
    const FaceXray& f = x_.faces[size_t(order_[size_t(shown_ - 1)])];
    for (int k = 0; k < 3; ++k) {
      const ScreenVertex &a = f.vertices[k], &b = f.vertices[(k + 1) % 3];
      c.line(a.x * 2, kTop + a.y * 2, b.x * 2, kTop + b.y * 2, kDrawnColour);
    }
  }
  // The outline may reach past the picture: the strips above and below are cleared.
  c.fill(0, 0, kViewWidth, kTop, kBackground);
  c.fill(0, kTop + 400, kViewWidth, kViewHeight - kTop - 400, kBackground);
  const int w = c.text(4, 4, "SLOW MOTION", 0xFFD060);
  c.text(4 + w + 8, 4, what, kCaptionColour);
  const int bar = kTop + 408;
  c.outline(0, bar, 640, 10, kDimColour);
  // The bar has 638 units inside its outline: 100 of 400 faces fill 159. An empty order would
  // divide by zero.
  if (total > 0) c.fill(1, bar + 1, 638 * shown_ / total, 8, kDrawnColour);
  // The end is tested before the hold, so a replay stepped to its last face says that all are
  // drawn.
  const std::string state = shown_ == total ? format("all %d faces drawn: the frame as shown", total)
                            : held_         ? std::string("held")
                                            : format("%d faces a second", speed_);
  const char* hold = held_ && shown_ < total ? " (F6 goes on)" : " (F6 holds)";
  c.text(0, bar + 16, state + (windowKeys ? hold : ""), kCaptionColour);
  c.fill(0, bar + 40, 12, 8, kDrawnColour);
  c.text(16, bar + 36, "the face just drawn, by the style's own filler", kCaptionColour);
  if (windowKeys) c.text(0, bar + 56, "F4 slower  F5 faster  F7 F8 a face back / on  F3 ends", kDimColour);
  return c;
}

}  // namespace host
