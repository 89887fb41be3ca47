/*
 * Builds the X-ray views as character cells: each has a caption, a picture or outlines, and
 * coloured lines of text. renderTerminalView picks one of three builders, and each fills a fresh
 * CellView from the data passed in, the rectangles also from the captured screen. Text goes
 * through LineMaker, which gives every character its own colours. The depth view's picture,
 * histogram and legend share one BinScale, so a colour means the same bin in all three.
 */
#include "host/xray/terminal_views.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/xray/bin_scale.h"
#include "host/xray/canvas.h"
#include "machine/backend/screen_image.h"

namespace host {
namespace {

constexpr int kHistogramRows = 3;  // eight steps a row, in the block elements U+2581..U+2588
constexpr uint32_t kOutsideBins = 0x303034;

// Cuts text at 255 characters, well above the 80 columns a line may fill.
std::string format(const char* f, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, f, values...);
  return text;
}

// A line put together from pieces in their own colours.
struct LineMaker {
  // The text and both colour lists grow together, one entry per cell; a piece added to only one of
  // them would shift the colours of all that follows.
  machine::CellLine line;
  LineMaker& add(const std::string& text, uint32_t foreground = kCaptionColour, uint32_t background = 0) {
    for (char c : text) {
      // Each byte becomes one cell. Without the cast to unsigned, a byte above 7F could turn
      // negative where char is signed and widen to a huge code point. Characters outside ASCII go
      // through glyph instead.
      line.text += char32_t(static_cast<unsigned char>(c));
      line.foregrounds.push_back(foreground);
      line.backgrounds.push_back(background);
    }
    return *this;
  }
  LineMaker& glyph(char32_t g, uint32_t foreground, uint32_t background = 0) {
    line.text += g;
    line.foregrounds.push_back(foreground);
    line.backgrounds.push_back(background);
    return *this;
  }
};

machine::CellLine caption(const std::string& title, const std::string& what) {
  // The line is copied out before the temporary LineMaker ends, so returning it from the chain is
  // sound.
  return LineMaker().add(title, kTitleColour).add("  " + what).line;
}

// Faces per bin, one column a bin, kHistogramRows rows high; a bin with moved-on faces
// has the top of its bar in their white.
void histogram(machine::CellView& v, const FrameXray& x, const BinScale& scale) {
  // Starting at 1 keeps the division below valid when every bin is empty.
  int most = 1;
  for (int n : x.facesPerBin) most = std::max(most, n);
  const int steps = 8 * kHistogramRows;
  std::vector<LineMaker> rows(kHistogramRows);
  for (int b = 0; b < 80; ++b) {
    const int n = x.facesPerBin[size_t(b)];
    // Rounded up, so that a single face still shows. With 50 faces in the fullest bin and 24
    // steps, 1 face gives (24 + 49) / 50 = 1 and 30 faces give (720 + 49) / 50 = 15.
    const int height = n == 0 ? 0 : std::max(1, (steps * n + most - 1) / most);
    // Rows count from the top, so the bottom one is 2. A height of 15 has its top in row 2 - 14 /
    // 8 = 1.
    const int topRow = kHistogramRows - 1 - (height - 1) / 8;
    for (int r = 0; r < kHistogramRows; ++r) {
      // How much of the bar falls in this row: a height of 15 fills the bottom row with 8, puts 7
      // in the middle and, held at 0, leaves the top blank.
      const int level = std::clamp(height - 8 * (kHistogramRows - 1 - r), 0, 8);
      const bool moved = x.movedOnPerBin[size_t(b)] > 0 && r == topRow;
      // Levels 1 to 8 map straight onto the block elements from U+2581; level 0 would give U+2580,
      // an upper half block, so it needs the space.
      rows[size_t(r)].glyph(level == 0 ? U' ' : char32_t(0x2580 + level), moved ? kMovedOnColour : scale.colour(b));
    }
  }
  for (LineMaker& row : rows) v.lines.push_back(row.line);
}

machine::CellView depthView(const FrameXray& x) {
  machine::CellView v;
  v.caption = caption("DEPTH ORDER", "each pixel: the depth bin of the face that drew it last");
  const BinScale scale = binScale(x);
  v.picture.resize(size_t(machine::kCellViewWidth) * machine::kCellViewHeight);
  for (int y = 0; y < machine::kCellViewHeight; ++y)
    for (int px = 0; px < machine::kCellViewWidth; ++px)
      v.picture[size_t(y) * machine::kCellViewWidth + size_t(px)] = depthPixel(x, scale, px, y);
  histogram(v, x, scale);
  // The legend: each bin's colour under its bar; bins no face is in stay grey.
  LineMaker legend;
  // One cell for each of the 80 bins, in the same columns as the histogram, so the legend must
  // stay the line right after it.
  for (int b = 0; b < 80; ++b)
    legend.glyph(U' ', 0, b >= scale.nearest && b <= scale.farthest ? scale.colour(b) : kOutsideBins);
  v.lines.push_back(legend.line);
  v.lines.push_back(LineMaker()
                        .add(format("bins 0..79 left to right; colours from bin %d (near) to %d (far)", scale.nearest,
                                    scale.farthest))
                        .line);
  const int dropped = x.droppedOutOfRange + x.droppedNoRoom;
  v.lines.push_back(
      LineMaker()
          .add(format("drawn %d, back %d  ", x.drawnFaces, x.backFaces))
          .add(format("moved on %d (white)", x.movedOn), kMovedOnColour)
          .add("  ")
          .add(format("dropped %d: %d out of range, %d no room", dropped, x.droppedOutOfRange, x.droppedNoRoom),
               dropped ? kDroppedColour : kCaptionColour)
          .line);
  // Replaces the line of counts just added, since they mean nothing in a style that fills no
  // faces.
  if (!x.filled) v.lines.back() = LineMaker().add("vertex dots: no face is drawn, no bin is used").line;
  return v;
}

machine::CellLine rectLine(const char* name, const ScreenRect& r, uint32_t colour) {
  LineMaker line;
  // Two full blocks in the outline's colour serve as its key; the name is padded to nine so that
  // the figures of both rectangles line up.
  line.glyph(U'\u2588', colour).glyph(U'\u2588', colour).add(format(" %-9s", name));
  // An empty rectangle is told by its byte count and ends here, before its corners could be
  // printed as a size.
  if (rectBytes(r) == 0) return line.add("none, 0 bytes").line;
  // The corners are inclusive, hence the + 1: columns 0 to 319 are 320 wide.
  return line
      .add(format("%d x %d at (%d, %d)..(%d, %d), %u bytes", r.maxX - r.minX + 1, r.maxY - r.minY + 1, r.minX, r.minY,
                  r.maxX, r.maxY, rectBytes(r)))
      .line;
}

machine::CellView rectanglesView(const FrameXray& x) {
  machine::CellView v;
  v.caption = caption("RECTANGLES", "the background restored and the rectangle copied to video memory");
  const machine::IndexedImage screen = machine::captureScreen();
  // A screen of another size would not fit the view's cells, so the picture is then left empty and
  // only outlines and text are given.
  if (screen.width == machine::kCellViewWidth && screen.height == machine::kCellViewHeight) {
    v.picture.resize(screen.pixels.size());
    for (size_t k = 0; k < screen.pixels.size(); ++k) {
      const uint8_t* c = screen.palette[screen.pixels[k]];
      const uint32_t rgb = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
      // A half plus an eighth: 200 becomes 100 + 25 = 125. The masks drop bits that slid over from
      // the next channel, and 127 + 31 = 158 at most, so no sum carries into its neighbour.
      v.picture[k] = (rgb >> 1 & 0x7F7F7F) + (rgb >> 3 & 0x1F1F1F);  // dimmed to 5/8 under the outlines
    }
  }
  // A copy moves whole groups of four columns: the outline goes round what it moves.
  // The copied one a cell outside, so that both show where they are the same.
  auto outline = [&](const ScreenRect& r, uint32_t colour, int outset) {
    // An empty rectangle gets no outline, matching the "none" in its line of text.
    if (rectBytes(r) == 0) return;
    v.outlines.push_back({r.minX & ~3, r.minY, ((r.maxX + 3) & ~3) - 1, r.maxY, colour, outset});
  };
  outline(x.copied, kCopiedColour, 1);
  outline(x.restored, kRestoredColour, 0);
  v.lines.push_back(rectLine("restored", x.restored, kRestoredColour));
  v.lines.push_back(rectLine("copied", x.copied, kCopiedColour));
  v.lines.push_back(LineMaker().add("copies move whole groups of four columns", kDimColour).line);
  return v;
}

machine::CellView timingView(const std::vector<TimingRow>& timings) {
  machine::CellView v;
  v.caption = caption("TIMING", "how long the last frames took, in microseconds");
  // The heading takes its count from the first row, which is the whole frame; without rows it says
  // 0.
  const size_t frames = timings.empty() ? 0 : timings.front().spread.count;
  v.lines.push_back(
      LineMaker().add(format("%-16s %9s %9s %9s   over the last %zu frames", "", "mean", "min", "max", frames)).line);
  for (const TimingRow& row : timings) {
    const TimeSpread& s = row.spread;
    // The cut holds a longer name to its column, so the figures stay under their headings.
    const std::string name = row.name.substr(0, 16);
    // With nothing measured, the mean and the limits have no meaning, so words stand in their
    // place.
    if (s.count == 0)
      v.lines.push_back(LineMaker().add(format("%-16s %9s", name.c_str(), "none yet")).line);
    else
      v.lines.push_back(LineMaker()
                            .add(format("%-16s %9llu %9llu %9llu", name.c_str(), (unsigned long long)s.mean,
                                        (unsigned long long)s.min, (unsigned long long)s.max))
                            .line);
  }
  v.lines.push_back(
      LineMaker().add("a frame: from one keyboard poll of the loop to the next; pauses left out", kDimColour).line);
  return v;
}

}  // namespace

// Depth leaves the switch and is built after it, which also makes it the result for a value
// outside the enum.
machine::CellView renderTerminalView(TerminalXrayView view, const FrameXray& x, const std::vector<TimingRow>& timings) {
  switch (view) {
    case TerminalXrayView::Rectangles:
      return rectanglesView(x);
    case TerminalXrayView::Timing:
      return timingView(timings);
    case TerminalXrayView::Depth:
      break;
  }
  return depthView(x);
}

}  // namespace host
