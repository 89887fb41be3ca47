#include "machine/backend/seen_screen.h"

#include <algorithm>

#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/pc_hardware.h"

extern const uint8_t consoleFont[256][16];

namespace machine {

namespace {

constexpr uint64_t kBlinkRefreshes = 8;
constexpr uint32_t kPanelBackground = 0xE0101830u;  // dark blue, mostly opaque
constexpr uint32_t kPanelForeground = 0xFFF0F0F0u;
constexpr uint32_t kPanelHighlight = 0xFFFFE060u;  // the status lines

HostPanel& panel() {
  static HostPanel p;
  return p;
}

uint32_t textColour(uint8_t index) {
  // The text colours of a VGA in text mode, whatever the DAC holds for mode 13h.
  const uint8_t* c = kTextColours[index & 15];
  return 0xFF000000u | uint32_t(dacTo8Bit(c[0])) << 16 | uint32_t(dacTo8Bit(c[1])) << 8 | dacTo8Bit(c[2]);
}

}  // namespace

uint32_t textColourRgb(uint8_t index) { return textColour(index) & 0xFFFFFF; }

HostPanel& hostPanel() { return panel(); }

HostView& hostView() {
  static HostView view;
  return view;
}

void setHostView(int width, int height, std::vector<uint32_t> rgb) {
  HostView& view = hostView();
  view.width = width, view.height = height, view.rgb = std::move(rgb);
  ++view.version;
}

void setHostCellView(CellView cells) {
  HostView& view = hostView();
  view.cells = std::move(cells);
  ++view.version;
}

void clearHostView() {
  HostView& view = hostView();
  if (view.width == 0 && !view.cells) return;
  view.width = view.height = 0;
  view.rgb.clear();
  view.cells.reset();
  ++view.version;
}

void toggleHostPanel() {
  panel().shown = !panel().shown;
  ++panel().version;
}

void setHostPanelPaused(bool paused) {
  if (panel().paused == paused) return;
  panel().paused = paused;
  if (panel().shown) ++panel().version;
}

void setHostPanelStatus(std::vector<std::string> lines) {
  if (panel().status == lines) return;
  panel().status = std::move(lines);
  if (panel().shown) ++panel().version;  // hidden, it changes nothing a person sees
}

void setHostPanelKeys(std::vector<std::string> lines) {
  if (panel().keys == lines) return;
  panel().keys = std::move(lines);
  ++panel().version;
}

std::vector<std::string> hostPanelLines() {
  const HostPanel& p = panel();
  if (!p.shown) return {};
  std::vector<std::string> lines;
  if (p.paused) lines.push_back("paused");
  lines.insert(lines.end(), p.status.begin(), p.status.end());
  if (!lines.empty() && !p.keys.empty()) lines.emplace_back();
  lines.insert(lines.end(), p.keys.begin(), p.keys.end());
  return lines;
}

bool cursorLitAt(uint64_t micros) { return (refreshAt(micros) / kBlinkRefreshes) % 2 == 0; }

uint64_t nextCursorBlink(uint64_t micros) {
  return refreshStartMicros((refreshAt(micros) / kBlinkRefreshes + 1) * kBlinkRefreshes);
}

SeenScreen seenScreen(uint64_t micros) {
  SeenScreen seen;
  seen.picture = videoMode() == kGraphicsMode;
  seen.text = !seen.picture || textOverPicture();
  seen.cursorVisible = videoMode() == kTextMode && cursorLitAt(micros);
  seen.panel = hostPanelLines();
  return seen;
}

bool textCellCovers(int row, int column) {
  const TextCell* cells = textCells() + row * kTextColumns;
  for (int c = kTextColumns - 1; c >= column; --c)
    if (cells[c].character != ' ' && cells[c].character != 0) return true;
  return false;
}

void renderTextLayer(uint32_t* argb, bool overPicture, bool cursorLit) {
  std::vector<uint8_t> indices(size_t(kTextPixelWidth) * kTextPixelHeight);
  renderTextScreen(indices.data());
  uint32_t colours[16];
  // In text mode the attributes go through the DAC as on a VGA; over the picture the DAC
  // holds the picture's colours, so the text keeps its own.
  const uint8_t* d = dac();
  for (int i = 0; i < 16; ++i)
    colours[i] = overPicture ? textColour(static_cast<uint8_t>(i))
                             : 0xFF000000u | uint32_t(dacTo8Bit(d[i * 3])) << 16 | uint32_t(dacTo8Bit(d[i * 3 + 1])) << 8 |
                                   dacTo8Bit(d[i * 3 + 2]);
  for (int row = 0; row < kTextRows; ++row) {
    bool covers[kTextColumns];
    for (int column = 0; column < kTextColumns; ++column) covers[column] = !overPicture || textCellCovers(row, column);
    for (int y = row * 16; y < row * 16 + 16; ++y) {
      const uint8_t* in = indices.data() + size_t(y) * kTextPixelWidth;
      uint32_t* out = argb + size_t(y) * kTextPixelWidth;
      for (int x = 0; x < kTextPixelWidth; ++x) out[x] = covers[x / 9] ? colours[in[x]] : 0;
    }
  }
  if (!cursorLit) return;
  const int row = cursorRow(), column = cursorColumn();
  if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return;
  const uint32_t colour = colours[textCells()[row * kTextColumns + column].attribute & 0x0F];
  for (int y = row * 16 + 14; y < row * 16 + 16; ++y)
    for (int x = column * 9; x < column * 9 + 8; ++x) argb[size_t(y) * kTextPixelWidth + x] = colour;
}

PanelImage renderPanel(const std::vector<std::string>& lines) {
  PanelImage image;
  if (lines.empty()) return image;
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  image.width = int(longest + 2) * 8;
  image.height = int(lines.size() + 2) * 16;
  image.argb.assign(size_t(image.width) * image.height, kPanelBackground);
  for (size_t n = 0; n < lines.size(); ++n) {
    const bool status = n < panel().status.size() + (panel().paused ? 1 : 0);
    const uint32_t colour = status ? kPanelHighlight : kPanelForeground;
    for (size_t i = 0; i < lines[n].size(); ++i) {
      const uint8_t character = static_cast<uint8_t>(lines[n][i]);
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = consoleFont[character][y];
        uint32_t* out = image.argb.data() + size_t((n + 1) * 16 + y) * image.width + (i + 1) * 8;
        for (int x = 0; x < 8; ++x)
          if (bits & (0x80 >> x)) out[x] = colour;
      }
    }
  }
  return image;
}

namespace {

constexpr int kComposedWidth = 960;
constexpr int kComposedHeight = 600;

uint32_t over(uint32_t top, uint32_t below) {
  const uint32_t alpha = top >> 24;
  if (alpha == 0xFF) return top;
  if (alpha == 0) return below;
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 24; c += 8) {
    const uint32_t a = (top >> c) & 0xFF, b = (below >> c) & 0xFF;
    out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << c;
  }
  return out;
}

}  // namespace

SeenImage composeSeenImage(const SeenScreen& seen) {
  SeenImage image;
  const IndexedImage screen = seen.picture ? captureScreen() : IndexedImage{};
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | uint32_t(screen.palette[i][0]) << 16 | uint32_t(screen.palette[i][1]) << 8 |
                 screen.palette[i][2];
  std::vector<uint32_t> text;
  if (seen.text) {
    text.resize(size_t(kTextPixelWidth) * kTextPixelHeight);
    renderTextLayer(text.data(), seen.picture, seen.cursorVisible);
  }
  if (seen.panel.empty() && !(seen.picture && seen.text)) {
    if (seen.picture) {
      image.width = screen.width;
      image.height = screen.height;
      image.argb.resize(screen.pixels.size());
      for (size_t i = 0; i < screen.pixels.size(); ++i) image.argb[i] = colours[screen.pixels[i]];
    } else {
      image.width = kTextPixelWidth;
      image.height = kTextPixelHeight;
      image.argb = std::move(text);
    }
    return image;
  }
  image.width = kComposedWidth;
  image.height = kComposedHeight;
  image.argb.assign(size_t(kComposedWidth) * kComposedHeight, 0xFF000000u);
  for (int y = 0; y < kComposedHeight; ++y)
    for (int x = 0; x < kComposedWidth; ++x) {
      uint32_t& out = image.argb[size_t(y) * kComposedWidth + x];
      if (seen.picture) out = colours[screen.pixels[size_t(y / 3) * 320 + size_t(x / 3)]];
      if (seen.text)
        out = over(text[size_t(y * kTextPixelHeight / kComposedHeight) * kTextPixelWidth +
                         size_t(x * kTextPixelWidth / kComposedWidth)],
                   out);
    }
  const PanelImage panel = renderPanel(seen.panel);
  const int margin = 8;
  for (int y = 0; y < panel.height && y + margin < kComposedHeight; ++y)
    for (int x = 0; x < panel.width && x + margin < kComposedWidth; ++x) {
      uint32_t& out = image.argb[size_t(y + margin) * kComposedWidth + size_t(x + margin)];
      out = over(panel.argb[size_t(y) * panel.width + x], out);
    }
  return image;
}

}  // namespace machine
