// The timing view: the microseconds each stage of the frame path took in the frames
// last timed, as a bar per frame, and a table of the last frame and the mean.
#pragma once
#include "host/xray/canvas.h"
#include "host/xray/stage_history.h"

namespace host {

// Where the view puts what does not change with the figures: its caption, and the
// legend's colours and names with the table's heading.
constexpr int kTimingCaptionHeight = 22;
// The plot of the bars: a bar of 4 pixels per frame kept, the newest on the right.
constexpr int kTimingPlotX = 64, kTimingPlotY = 40, kTimingPlotHeight = 240, kTimingBarWidth = 4;
constexpr int kTimingLegendX = 0, kTimingLegendY = 316, kTimingLegendWidth = 168, kTimingLegendHeight = 166;

// The colour a stage has in the bars and the legend.
uint32_t stageColour(Stage stage);

void drawTimingView(Canvas& c, const StageHistory& history);

}  // namespace host
