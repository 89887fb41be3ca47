#include "machine/terminal/pixel_picture.h"

#include <algorithm>

#include "machine/backend/capture_shape.h"
#include "machine/terminal/kitty_encoder.h"
#include "machine/terminal/sixel_encoder.h"

namespace machine::terminal {

PixelPlace pixelPlace(int columns, int rows, CellPixels cell) {
  if (columns <= 0 || rows <= 1 || cell.width <= 0 || cell.height <= 0) return {};
  const long roomWidth = long(columns) * cell.width;
  const long roomHeight = long(rows - 1) * cell.height;
  long width = std::min({roomWidth, roomHeight * 4 / 3, long(kMaxPixelWidth)});
  width -= width % 4;  // so that the height is whole
  // Under one band of six rows libsixel starts the picture a band low.
  if (width < kMinPixelWidth) return {};
  const long height = width * 3 / 4;
  return {int((roomWidth - width) / 2 / cell.width), int((roomHeight - height) / 2 / cell.height), int(width),
          int(height)};
}

std::string PixelPicture::update(const IndexedImage& screen, int columns, int rows, CellPixels cell) {
  const PixelPlace place = pixelPlace(columns, rows, cell);
  const std::vector<uint8_t> palette(&screen.palette[0][0], &screen.palette[0][0] + 3 * 256);
  if (shown_ && place == place_ && screen.pixels == pixels_ && palette == palette_) return {};
  std::string out;
  if (shown_ && !(place == place_)) out += clear();
  place_ = place;
  pixels_ = screen.pixels;
  palette_ = palette;
  shown_ = true;
  if (place.width == 0) return out;
  IndexedImage scaled = screen;
  scaled.width = place.width;
  scaled.height = place.height;
  scaled.pixelsPerUnitX = scaled.pixelsPerUnitY = 1;
  scaled.pixels.resize(size_t(place.width) * place.height);
  scaleIndexed(screen.pixels.data(), screen.width, screen.height, scaled.pixels.data(), place.width, place.height);
  out += "\x1b[" + std::to_string(place.row + 1) + ';' + std::to_string(place.column + 1) + 'H';
  out += protocol_ == PixelProtocol::Kitty ? encodeKitty(scaled) : encodeSixel(scaled);
  return out;
}

std::string PixelPicture::clear() {
  shown_ = false;
  // Erasing the screen erases a sixel image with it; kitty's images are deleted by command.
  return (protocol_ == PixelProtocol::Kitty ? kittyDeleteAll() : std::string()) + "\x1b[0m\x1b[2J";
}

}  // namespace machine::terminal
