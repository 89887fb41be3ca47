// What a person should see of the machine, for every backend that shows it to one
// (window, terminal, web page): the picture or the text screen, the text screen over
// the picture once the program printed in mode 13h, the blinking text cursor, and the
// host's panel (the help overlay, "paused") over everything. Captures (shots,
// recordings) take the true screen from screen_image.h instead.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace machine {

// The host's panel: shown or hidden by the person (F1), and paused or running.
struct HostPanel {
  bool shown = false;
  bool paused = false;
  std::vector<std::string> status;  // the host's lines about the running program
  std::vector<std::string> keys;    // the keys, the host's own and the program's
  uint64_t version = 0;             // changes whenever what the panel shows changes (only while shown)
};

HostPanel& hostPanel();
void toggleHostPanel();
void setHostPanelPaused(bool paused);
void setHostPanelStatus(std::vector<std::string> lines);
void setHostPanelKeys(std::vector<std::string> lines);

// The X-ray's keys besides F2 and F3 (F4..F8) and a click on the picture, for the host.
enum class ViewInput { Slower, Faster, HoldOrNextSpan, PreviousFace, NextFace, Pick };
struct ViewEvent {
  ViewInput input;
  int x = 0, y = 0;  // Pick: the picture's pixel
};

// An X-ray view for a backend that shows character cells (the terminal): a caption over
// a 320 x 200 picture in place of the machine's, outlines over that picture drawn at the
// cells' own resolution (a line one pixel wide survives the scaling down), and lines of
// text under it. Colours are 0xRRGGBB; a character without its own takes the line's.
struct CellLine {
  std::u32string text;
  uint32_t foreground = 0xC8C8C8, background = 0;
  std::vector<uint32_t> foregrounds, backgrounds;  // per character where not empty
};
struct PixelOutline {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;  // screen pixels, both ends included
  uint32_t rgb = 0;
  int outset = 0;  // drawn this many cells (half cells up and down) outside, to stay apart from another
};
struct CellView {
  CellLine caption;
  std::vector<uint32_t> picture;  // kCellViewWidth x kCellViewHeight; empty: the machine's own
  std::vector<PixelOutline> outlines;
  std::vector<CellLine> lines;
};
constexpr int kCellViewWidth = 320, kCellViewHeight = 200;

// A picture the host shows beside the machine's (an X-ray view), 0xRRGGBB pixels; none
// while its width is 0; or, for the terminal, a view of cells in place of the picture. F2 asks the host for the next one: its presses wait here for the
// host's next pass, or for remake, which a backend calls while the machine stands still,
// as do the other keys' events. F3 turns slow motion on and off, the machine standing
// still while it is on; animating asks for remake at every refresh while it stands still.
struct HostView {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  std::optional<CellView> cells;
  uint64_t version = 0;  // changes whenever the picture or the cells do
  int nextViewPresses = 0;
  std::vector<ViewEvent> events;
  bool slowMotion = false;
  bool slowMotionChanged = false;  // since the host last looked
  bool animating = false;          // set by the host
  std::function<void()> remake;    // set by the host

  bool remakeWanted() const { return nextViewPresses > 0 || !events.empty() || slowMotionChanged || animating; }
};

HostView& hostView();
void setHostView(int width, int height, std::vector<uint32_t> rgb);
void setHostCellView(CellView cells);
// Takes away the picture and the cells.
void clearHostView();

// The lines the panel shows now; empty when hidden.
std::vector<std::string> hostPanelLines();

struct SeenScreen {
  bool picture = false;        // mode 13h: video memory through the DAC underneath
  bool text = false;           // the text cells: the whole screen in text mode, over the picture in mode 13h
  bool cursorVisible = false;  // the text cursor, in the lit half of its blink
  std::vector<std::string> panel;
};

// The text cursor blinks as a VGA's does: 8 refreshes lit, 8 dark.
bool cursorLitAt(uint64_t micros);
// The time after `micros` at which the cursor next turns on or off.
uint64_t nextCursorBlink(uint64_t micros);

SeenScreen seenScreen(uint64_t micros);

// A text colour (0..15) as 0xRRGGBB, as a VGA shows it in text mode whatever the DAC holds.
uint32_t textColourRgb(uint8_t index);

// Over the picture a text row covers it up to its last character; the rest lets the picture through.
bool textCellCovers(int row, int column);

// Text cells as 720 x 400 ARGB pixels, with the cursor as the BIOS draws it (the cell's
// two lowest lines) when lit: in text mode through the DAC; over the picture in the text
// colours, the cells that do not cover it transparent (alpha 0).
void renderTextLayer(uint32_t* argb, bool overPicture, bool cursorLit);

// The panel's lines in the console font, 8 x 16 a character, light on a dark box with a
// border of one character; its size in pixels.
struct PanelImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};
PanelImage renderPanel(const std::vector<std::string>& lines);

// What is seen as one ARGB picture, for a backend that shows a single image (the page):
// the picture alone at 320 x 200, the text screen alone at 720 x 400 (through the DAC,
// with the cursor), anything over the picture at 960 x 600, where each picture pixel is
// 3 x 3 and the text's columns and rows are repeated evenly, none dropped; the panel at
// its own size at the top left.
struct SeenImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};
SeenImage composeSeenImage(const SeenScreen& seen);

}  // namespace machine
