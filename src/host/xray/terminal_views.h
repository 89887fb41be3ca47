// The X-ray views of the frame last drawn for a terminal: each a caption, a picture of
// 320 x 200 (or the screen itself) and lines of text under it, at most 80 characters
// wide, so that a view fits an 80 x 25 terminal; none draws into the emulated screen.
#pragma once
#include <string>
#include <vector>

#include "host/xray/frame_times.h"
#include "host/xray/frame_xray.h"
#include "machine/backend/seen_screen.h"

namespace host {

enum class TerminalXrayView { Depth, Rectangles, Timing };
constexpr TerminalXrayView kTerminalXrayViews[] = {TerminalXrayView::Depth, TerminalXrayView::Rectangles,
                                                   TerminalXrayView::Timing};

constexpr int kTerminalViewColumns = 80;

// One row of the timing view: the whole frame first, then any part of it timed apart.
struct TimingRow {
  std::string name;  // at most 16 characters
  TimeSpread spread;
};

machine::CellView renderTerminalView(TerminalXrayView view, const FrameXray& x, const std::vector<TimingRow>& timings);

}  // namespace host
