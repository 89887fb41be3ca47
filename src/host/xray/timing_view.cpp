/*
 * Draws the kept stage times as stacked bars, one per frame, and as a table of the last frame
 * beside the mean. drawTimingView paints both from the same StageHistory onto the caller's canvas.
 * stageColour gives bars and table their shared colours, so the table doubles as the legend. Time
 * that no stage accounts for is worked out by otherMicros and shown as a part of its own.
 */
#include "host/xray/timing_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {
namespace {

constexpr uint32_t kOtherColour = 0x606068, kGridColour = 0x303038, kFrameColour = 0xFFFFFF;
constexpr int kPlotX = kTimingPlotX, kPlotY = kTimingPlotY, kPlotHeight = kTimingPlotHeight;
constexpr int kBarWidth = kTimingBarWidth;
// Room for a full history, so the bars never need scaling in width.
constexpr int kPlotWidth = StageHistory::kKept * kBarWidth;

// At least nine characters, padded on the left, so the table's figures line up; drawBars relies on
// that width when it cuts its labels.
std::string micros(double us) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.1f", us);
  return text;
}

// A round scale at or above the largest frame: 1, 2 or 5 times a power of ten.
double roundScale(double most) {
  // The loop stops once ten steps reach most, so one of the factors fits: for 730 the step is 100,
  // and 100, 200 and 500 are too small, giving 1000; for 340 it gives 500.
  double step = 1;
  while (step * 10 < most) step *= 10;
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (step * factor >= most) return step * factor;
  return step * 10;
}

double stagesSum(const StageFrame& f) {
  double sum = 0;
  for (double us : f.micros) sum += us;
  return sum;
}

// What lies between the stages: the turn, the rectangles' union, the calls themselves.
double otherMicros(const StageFrame& f) { return std::max(0.0, f.frameMicros - stagesSum(f)); }

void drawBars(Canvas& c, const StageHistory& history) {
  // Starting at 1 keeps the scale above zero for an empty history or frames of no length, as the
  // bars divide by it.
  double most = 1;
  for (int i = 0; i < history.size(); ++i) most = std::max(most, history.at(i).frameMicros);
  const double scale = roundScale(most);
  for (int k = 0; k <= 4; ++k) {
    // y grows downwards, so k = 0 is the base line and k = 4 the top of the scale.
    const int y = kPlotY + kPlotHeight - kPlotHeight * k / 4;
    c.fill(kPlotX, y, kPlotWidth, 1, kGridColour);
    // Drops the first two of the nine characters, which are padding up to 99999.9.
    c.text(0, y - 8, micros(scale * k / 4).substr(2, 7), kDimColour);
  }
  c.text(kPlotX + kPlotWidth + 6, kPlotY - 8, "us", kDimColour);
  if (history.size() == 0) {
    c.text(kPlotX + 16, kPlotY + kPlotHeight / 2 - 8, "no frame timed yet", kCaptionColour);
    return;
  }
  // The newest frame on the right.
  const int first = StageHistory::kKept - history.size();
  // A part-filled history leaves its gap on the left: with 30 frames the first bar takes place 90
  // and the newest place 119.
  for (int i = 0; i < history.size(); ++i) {
    const StageFrame& f = history.at(i);
    const int x = kPlotX + (first + i) * kBarWidth;
    double below = 0;
    auto segment = [&](double us, uint32_t colour) {
      // Rounds the running totals, not each height, so neighbours share an edge with no gap or
      // overlap. Three parts of 0.4 units end at 0, 1 and 1, one unit in all; rounded singly they
      // would vanish.
      const int y0 = int(kPlotHeight * below / scale + 0.5), y1 = int(kPlotHeight * (below + us) / scale + 0.5);
      c.fill(x, kPlotY + kPlotHeight - y1, kBarWidth - 1, y1 - y0, colour);
      below += us;
    };
    for (int s = 0; s < kStageCount; ++s) segment(f.micros[size_t(s)], stageColour(Stage(s)));
    // Comes last, on top of the stages, so the bar's full height is the whole frame's time.
    segment(otherMicros(f), kOtherColour);
  }
}

void drawTable(Canvas& c, const StageHistory& history) {
  // The same limit history.mean applies, so the sentence below the table names the number of
  // frames really averaged.
  const int frames = std::min(history.size(), kMeanFrames);
  // An empty history has no last frame to read, so zeros stand in and the rows below print names
  // only.
  const StageFrame last = history.size() ? history.at(history.size() - 1) : StageFrame{};
  const StageFrame mean = history.mean(kMeanFrames);
  const int y0 = kTimingLegendY;
  c.text(kTimingLegendX + 20, y0, "stage", kDimColour);
  c.text(kTimingLegendX + 176, y0, "last us   mean us  of frame", kDimColour);
  auto row = [&](int k, uint32_t colour, const char* name, double lastUs, double meanUs) {
    const int y = y0 + 20 + 18 * k;
    if (colour != 0) c.fill(kTimingLegendX + 2, y + 3, 12, 10, colour);
    c.text(kTimingLegendX + 20, y, name, kCaptionColour);
    if (history.size() == 0) return;
    char share[16];
    // The share is of the mean frame, so a stage of 250 in a frame of 1000 shows 25.0 %; a mean of
    // zero shows 0.0 and avoids the division.
    std::snprintf(share, sizeof share, "%5.1f %%", mean.frameMicros > 0 ? 100 * meanUs / mean.frameMicros : 0.0);
    c.text(kTimingLegendX + 168, y, micros(lastUs) + " " + micros(meanUs) + "  " + share, kCaptionColour);
  };
  for (int s = 0; s < kStageCount; ++s)
    row(s, stageColour(Stage(s)), stageName(Stage(s)), last.micros[size_t(s)], mean.micros[size_t(s)]);
  row(kStageCount, kOtherColour, "between stages", otherMicros(last), otherMicros(mean));
  row(kStageCount + 1, kFrameColour, "whole frame", last.frameMicros, mean.frameMicros);
  if (history.size() == 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "the mean is of the last %d frame%s; the bars are of the last %d", frames,
                frames == 1 ? "" : "s", history.size());
  // The two rows after the stages are counted in here; another row in the table means raising the
  // 2.
  c.text(kTimingLegendX, y0 + 20 + 18 * (kStageCount + 2) + 8, text, kDimColour);
}

}  // namespace

uint32_t stageColour(Stage stage) {
  switch (stage) {
    case Stage::Transform: return 0x4A90F0;
    case Stage::BackFaces: return 0xA070F0;
    case Stage::Bins: return 0x40C8C8;
    case Stage::SetUp: return 0xF0A030;
    case Stage::Walk: return 0x60D060;
    // Copies shares the return after the switch, so there is a colour for every value.
    case Stage::Copies: break;
  }
  return 0xE05858;
}

void drawTimingView(Canvas& c, const StageHistory& history) {
  const int w = c.text(4, 4, "TIMING", kTitleColour);
  c.text(4 + w + 8, 4, "microseconds of each stage of each frame; the newest on the right", kCaptionColour);
  drawBars(c, history);
  drawTable(c, history);
}

}  // namespace host
