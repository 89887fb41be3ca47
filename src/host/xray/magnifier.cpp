/*
 * Draws one face close up on a canvas of its own, with the pixels its scanline walk covers, its
 * edges and corners, and a table of the walk's values. The numbers come from raster::listWalk, run
 * on the face's three screen vertices. renderMagnifier paints in layers: the dimmed screen, then
 * spans, edges and corners, then panels that cover what spilled over, and last the text on those
 * panels. spanCount runs the same walk with the same bump flag, so its count fits the span numbers
 * renderMagnifier takes.
 */
#include "host/xray/magnifier.h"

#include <algorithm>
#include <cstdio>

#include "host/xray/xray_views.h"
#include "machine/backend/screen_image.h"
#include "raster/walk_listing.h"

namespace host {
namespace {

constexpr int kTop = 24;
constexpr int kZoomSide = 332;   // the zoomed area's width and height
// The zoomed area ends at 4 + 332 = 336, and the table's panel starts at kTableX - 8, also 336;
// change one of these and the other has to follow.
constexpr int kTableX = 344;     // where the table of scanlines begins
constexpr int kTableRows = 26;
constexpr uint32_t kSpanColour = 0x60F0A0, kCurrentColour = 0xFF40FF, kEdgeColour = 0xF0D040;

// Text past 255 characters is cut. The format is not a literal here, so the caller must match each
// value to its place in it.
std::string format(const char* f, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, f, values...);
  return text;
}

uint32_t rgbOf(const uint8_t c[3]) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

}  // namespace

std::string magnifierCaption(const FaceXray& f) {
  std::string s = format("face %d", f.index);
  // A face without an order was not drawn; front then tells a dropped face from a back-facing one.
  // A missing bin shows as -1.
  if (f.order) s += format(", order %d, bin %d", *f.order, f.bin.value_or(-1));
  else s += f.front ? ", dropped" : ", back-facing";
  for (const ScreenVertex& v : f.vertices) s += format(" (%d,%d)", v.x, v.y);
  return s;
}

int spanCount(const FrameXray& x, const View& view, int face) {
  // An index outside the frame's faces counts as a face with no spans, so a caller may pass one
  // left from another frame.
  if (face < 0 || face >= int(x.faces.size())) return 0;
  const FaceXray& f = x.faces[size_t(face)];
  return int(raster::listWalk(f.vertices[0], f.vertices[1], f.vertices[2], view.bumpOn != 0).spans.size());
}

Canvas renderMagnifier(const FrameXray& x, const View& view, std::optional<int> face, int span, bool windowKeys) {
  Canvas c(kViewWidth, kViewHeight);
  const int title = c.text(4, 4, "MAGNIFIER", 0xFFD060);
  if (!face || *face < 0 || *face >= int(x.faces.size())) {
    c.text(4 + title + 8, 4, "no face drew the pixel picked", kCaptionColour);
    c.text(4, kTop + 8, windowKeys ? "click on the object, or F7 / F8: a face in drawing order"
                                   : "click on the object, or a face in drawing order",
           kDimColour);
    return c;
  }
  const FaceXray& f = x.faces[size_t(*face)];
  c.text(4 + title + 8, 4, magnifierCaption(f), kCaptionColour);
  const bool bump = view.bumpOn != 0;
  const bool textured = view.renderStyle == PhongTexture;
  const raster::WalkListing walk = raster::listWalk(f.vertices[0], f.vertices[1], f.vertices[2], bump);
  // A span number kept from a larger face may lie past this walk's end and then singles out
  // nothing. Negative numbers need no change, as the code below treats them all as none.
  if (span >= int(walk.spans.size())) span = -1;

  // The zoomed area: the face's box and a pixel around it, whole pixels of one size.
  int minX = f.vertices[0].x, maxX = minX, minY = f.vertices[0].y, maxY = minY;
  for (const ScreenVertex& v : f.vertices)
    minX = std::min<int>(minX, v.x), maxX = std::max<int>(maxX, v.x), minY = std::min<int>(minY, v.y),
    maxY = std::max<int>(maxY, v.y);
  --minX, --minY, ++maxX, ++maxY;
  // Whole-number division keeps every pixel the same size: a face with x 100 to 140 has a box from
  // 99 to 141, 43 pixels, and 332 / 43 gives a zoom of 7. A box larger than 332 would give 0, so
  // the zoom is held at 1 and the loops below cut off what does not fit.
  const int zoom = std::clamp(kZoomSide / std::max(maxX - minX + 1, maxY - minY + 1), 1, 32);
  const machine::IndexedImage screen = machine::captureScreen();
  // The index below counts 320 pixels to a row, so a screen of another size is left out and the
  // cells stay plain grey.
  const bool picture = screen.width == 320 && screen.height == 200;
  auto cellX = [&](int px) { return 4 + (px - minX) * zoom; };
  auto cellY = [&](int py) { return kTop + 4 + (py - minY) * zoom; };
  for (int py = minY; py <= maxY && (py - minY) * zoom < kZoomSide; ++py)
    for (int px = minX; px <= maxX && (px - minX) * zoom < kZoomSide; ++px) {
      uint32_t colour = 0x202024;
      if (picture && px >= 0 && py >= 0 && px < 320 && py < 200)
        colour = (rgbOf(screen.palette[screen.pixels[size_t(py) * 320 + size_t(px)]]) >> 2) & 0x3F3F3F;
      c.fill(cellX(px), cellY(py), zoom, zoom, colour);
    }
  // The spans, each pixel a cell; the one singled out in its own colour.
  for (size_t k = 0; k < walk.spans.size(); ++k) {
    const raster::WalkSpan& s = walk.spans[k];
    // With six fraction bits, the shift leaves the whole column: 0C90 is 3216, and 3216 / 64 =
    // 50.25 gives column 50.
    const int first = s.leftX >> 6;
    for (int i = 0; i < s.count; ++i) {
      const int px = first + i;
      if (px < minX || px > maxX || s.row < minY || s.row > maxY) continue;
      // The same limit as the picture's loops, so at zoom 1 a large face's spans stop where the
      // picture does.
      if ((px - minX) * zoom >= kZoomSide || (s.row - minY) * zoom >= kZoomSide) continue;
      const uint32_t colour = int(k) == span ? kCurrentColour : kSpanColour;
      // One unit less than the cell leaves a grid line between pixels; at zoom 1 the cell must
      // still be one unit wide to be seen.
      c.fill(cellX(px), cellY(s.row), std::max(1, zoom - 1), std::max(1, zoom - 1), colour);
    }
  }
  // The edges between the vertices, through the pixels' top left corners as the walk counts them.
  for (int k = 0; k < 3; ++k) {
    const ScreenVertex &a = f.vertices[k], &b = f.vertices[(k + 1) % 3];
    c.line(cellX(a.x), cellY(a.y), cellX(b.x), cellY(b.y), kEdgeColour);
  }
  for (int k = 0; k < 3; ++k) {
    const ScreenVertex& v = f.vertices[k];
    c.fill(cellX(v.x) - 2, cellY(v.y) - 2, 5, 5, 0xFFFFFF);
    // The number is kept out of the table's columns and below the title even when its corner lies
    // beyond the zoomed area.
    c.text(std::min(cellX(v.x) + 4, kTableX - 16), std::clamp(cellY(v.y) - 8, kTop, kTop + kZoomSide), format("%d", k + 1),
           0xFFFFFF);
  }
  // Edges and corners are not clipped to the zoomed area, so these two panels wipe what ran over.
  // They must come after the edges and before the text that stands on them.
  c.fill(0, kTop + 4 + kZoomSide, kTableX, kViewHeight - kTop - 4 - kZoomSide, 0x101014);
  c.fill(kTableX - 8, kTop, kViewWidth - kTableX + 8, kViewHeight - kTop, 0x101014);

  // Below the zoom: the vertices in full and the set-up.
  int y = kTop + 16 + kZoomSide;
  for (int k = 0; k < 3; ++k, y += 16) {
    const ScreenVertex& v = f.vertices[k];
    // Shows the pair of map coordinates that belongs to the style: tu and tv when textured, eu and
    // ev otherwise.
    c.text(4, y, format("%d: x %d y %d  u %d v %d", k + 1, v.x, v.y, textured ? v.tu : v.eu, textured ? v.tv : v.ev),
           kCaptionColour);
  }
  if (!walk.drawn) {
    c.text(4, y, walk.bumpDropped ? "the bump set-up drops it" : "the set-up draws nothing of it", 0xF04040);
  } else {
    // The steps are signed; the cast keeps a negative one to four digits, so -1 prints as FFFF and
    // not as eight digits.
    c.text(4, y, format("per pixel: eu %04X ev %04X", uint16_t(walk.stepEu), uint16_t(walk.stepEv)), kCaptionColour);
    if (textured) c.text(4, y + 16, format("per pixel: tu %04X tv %04X", uint16_t(walk.stepTu), uint16_t(walk.stepTv)),
                         kCaptionColour);
  }

  if (windowKeys) c.text(4, kViewHeight - 20, "F6 next span, F7 F8 a face, click: pick", kDimColour);

  // The table: scanlines around the one singled out, in hex; x is 10.6, u and v 8.8.
  int ty = kTop + 4;
  // Without a drawn walk there are no rows to list, and the readout of the chosen span at the end
  // is skipped too.
  if (!walk.drawn) return c;
  // walk.bottom is one past the last row, hence the - 1.
  c.text(kTableX, ty, format("rows %d..%d, %d spans", walk.top, walk.bottom - 1, int(walk.spans.size())), kCaptionColour);
  ty += 16;
  c.text(kTableX, ty, textured ? "row  left right  eu   ev   tu   tv  n" : "row  left right  eu   ev    n", kDimColour);
  ty += 16;
  const int count = int(walk.spans.size());
  // Keeps the chosen span near the middle and the window full. With 60 spans, span 30 starts the
  // table at 17; span 55 would start it at 42, but the limit of 60 - 26 = 34 shows the last 26.
  // With fewer spans than rows it starts at 0.
  const int first = std::clamp((span < 0 ? 0 : span) - kTableRows / 2, 0, std::max(0, count - kTableRows));
  for (int k = first; k < std::min(count, first + kTableRows); ++k, ty += 16) {
    const raster::WalkSpan& s = walk.spans[size_t(k)];
    std::string line = format("%3d %04X %04X %04X %04X", s.row, uint16_t(s.leftX), uint16_t(s.rightX), s.eu, s.ev);
    if (textured) line += format(" %04X %04X", s.tu, s.tv);
    line += format(" %3d", s.count);
    // The bar goes down before the line's text, which it would otherwise cover.
    if (k == span) c.fill(kTableX - 2, ty - 1, kViewWidth - kTableX, 17, 0x402040);
    c.text(kTableX, ty, line, k == span ? kCurrentColour : kCaptionColour);
  }
  if (span >= 0) {
    const raster::WalkSpan& s = walk.spans[size_t(span)];
    c.text(4, kViewHeight - 36,
           format("span %d: x steps left %04X right %04X", span + 1, uint16_t(s.leftStep), uint16_t(s.rightStep)),
           kCurrentColour);
  }
  return c;
}

}  // namespace host
