// One face under the magnifier: its pixels zoomed in over the picture, its three screen
// vertices, and per scanline in hex the fixed-point values the walk steps (both edges'
// x, the map coordinates at the span's start); one span may be singled out.
#pragma once
#include <optional>
#include <string>

#include "host/xray/canvas.h"
#include "host/xray/frame_xray.h"

namespace host {

// The caption's text for the face: its index, order, bin and screen vertices.
std::string magnifierCaption(const FaceXray& face);

// The view, kViewWidth x kViewHeight, of face (an index into x.faces, or none: the
// pixel picked had no face); span: the span singled out, or -1 for none; windowKeys: with
// the lines that name the window's keys (the page has buttons instead).
Canvas renderMagnifier(const FrameXray& x, const View& view, std::optional<int> face, int span, bool windowKeys = true);

// How many spans the face's walk draws.
int spanCount(const FrameXray& x, const View& view, int face);

}  // namespace host
