// The X-ray views of the frame last drawn, each a picture with a one-line caption that
// says what it shows and a legend where colours carry meaning. They read the frame's
// X-ray and the demo's maps and tables; none draws into the emulated screen.
#pragma once
#include <string>

#include "host/xray/canvas.h"
#include "host/xray/frame_xray.h"

namespace host {

enum class XrayView { Depth, Faces, Copies, Palette, Maps, Timing };
constexpr XrayView kXrayViews[] = {XrayView::Depth,   XrayView::Faces, XrayView::Copies,
                                   XrayView::Palette, XrayView::Maps,  XrayView::Timing};

// The view's name in file names (NAME-VIEW.png) and its caption's first word.
const char* xrayViewName(XrayView view);

constexpr int kViewWidth = 640, kViewHeight = 512;

// The view, kViewWidth x kViewHeight.
Canvas renderXrayView(XrayView view, const FrameXray& x, const View& frameView);

}  // namespace host
