// The terminal's pixel pictures: where the picture goes, the sixel and kitty encodings
// (read back by small decoders of their own), and that only changes are sent.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <random>

#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "machine/terminal/kitty_encoder.h"
#include "machine/terminal/pixel_picture.h"
#include "machine/terminal/pixel_sender.h"
#include "machine/terminal/sixel_encoder.h"
#include "support/run_lumivo.h"

using machine::IndexedImage;
using machine::terminal::CellPixels;
using machine::terminal::PixelPlace;

namespace {

struct RgbPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, 0xFF000000 where nothing was drawn
};

int readNumber(const std::string& s, size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

// A sixel decoder for what an encoder writes: colour registers in RGB percent (#P;2;r;g;b),
// register selection, repeats, carriage return and new line, raster attributes.
RgbPixels decodeSixel(const std::string& text) {
  RgbPixels out;
  const size_t start = text.find("\x1bP");
  if (start == std::string::npos) return out;
  size_t i = text.find('q', start);
  const size_t end = text.find("\x1b\\", start);
  if (i == std::string::npos || end == std::string::npos) return out;
  ++i;
  std::map<int, uint32_t> registers;
  std::map<std::pair<int, int>, uint32_t> dots;
  int x = 0, band = 0, current = 0, width = 0;
  const auto percent = [](int p) { return uint32_t((p * 255 + 50) / 100); };
  while (i < end) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      int values[4] = {};
      for (int k = 0; k < 4; ++k) {
        values[k] = readNumber(text, i);
        if (text[i] == ';') ++i;
      }
      out.width = values[2];
      out.height = values[3];
    } else if (c == '#') {
      ++i;
      current = readNumber(text, i);
      if (text[i] == ';') {
        ++i;
        int v[4] = {};
        for (int k = 0; k < 4; ++k) {
          v[k] = readNumber(text, i);
          if (k < 3 && text[i] == ';') ++i;
        }
        EXPECT_EQ(v[0], 2) << "colours in RGB";
        registers[current] = percent(v[1]) << 16 | percent(v[2]) << 8 | percent(v[3]);
      }
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = readNumber(text, i);
      }
      const int bits = text[i++] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int b = 0; b < 6; ++b)
          if (bits & (1 << b)) dots[{x, band * 6 + b}] = registers[current];
      width = std::max(width, x);
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else {
      ++i;
    }
  }
  if (out.width == 0) out.width = width;
  if (out.height == 0) out.height = (band + 1) * 6;
  out.rgb.assign(size_t(out.width) * out.height, 0xFF000000u);
  for (const auto& [at, colour] : dots)
    if (at.first < out.width && at.second < out.height) out.rgb[size_t(at.second) * out.width + at.first] = colour;
  return out;
}

// An indexed image of noise over many colours, its palette uneven in every component.
IndexedImage noiseImage(int width, int height, unsigned seed) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  std::mt19937 random(seed);
  for (int i = 0; i < 256; ++i) {
    image.palette[i][0] = uint8_t(i);
    image.palette[i][1] = uint8_t(255 - i);
    image.palette[i][2] = uint8_t(i * 7);
  }
  image.pixels.resize(size_t(width) * height);
  for (uint8_t& p : image.pixels) p = uint8_t(random());
  return image;
}

// A palette colour as the sixel's percent carries it.
uint32_t throughPercent(const uint8_t* rgb) {
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) colour = colour << 8 | uint32_t(((rgb[c] * 100 + 127) / 255 * 255 + 50) / 100);
  return colour;
}

// The kitty commands' keys and payloads, in order.
struct KittyCommand {
  std::string keys, payload;
};
std::vector<KittyCommand> kittyCommands(const std::string& text) {
  std::vector<KittyCommand> commands;
  for (size_t at = text.find("\x1b_G"); at != std::string::npos; at = text.find("\x1b_G", at)) {
    const size_t end = text.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string body = text.substr(at + 3, end - at - 3);
    const size_t semicolon = body.find(';');
    commands.push_back({body.substr(0, semicolon), semicolon == std::string::npos ? "" : body.substr(semicolon + 1)});
    at = end + 2;
  }
  return commands;
}

std::string unbase64(const std::string& text) {
  std::string bytes;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (!at) continue;  // the padding
    group = group << 6 | uint32_t(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += char((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

TEST(PixelPlace, TheLargestCentred4By3PictureOffTheLastRow) {
  const struct {
    int columns, rows;
    CellPixels cell;
    PixelPlace place;
  } cases[] = {
      {100, 40, {6, 13}, {0, 2, 600, 450}},    // 600 x 507 of room: the width limits
      {80, 25, {8, 16}, {8, 0, 512, 384}},     // 640 x 384: the height limits, centred at 64 px, cell 8
      {200, 80, {10, 20}, {52, 21, 960, 720}}, // more room than the widest picture: centred in whole cells
      {40, 100, {8, 16}, {0, 42, 320, 240}},
      {1, 2, {8, 16}, {0, 0, 8, 6}},           // the smallest picture
      {1, 2, {7, 16}, {0, 0, 0, 0}},           // too narrow for it
      {10, 1, {8, 16}, {0, 0, 0, 0}},          // only the last row
      {0, 25, {8, 16}, {0, 0, 0, 0}},
      {80, 25, {0, 16}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const PixelPlace p = machine::terminal::pixelPlace(c.columns, c.rows, c.cell);
    EXPECT_EQ(p, c.place) << c.columns << "x" << c.rows << ": " << p.column << "," << p.row << " " << p.width << "x"
                          << p.height;
    EXPECT_LE(p.row * c.cell.height + p.height, (c.rows - 1) * c.cell.height);
    EXPECT_EQ(p.width * 3, p.height * 4);
  }
}

TEST(SixelEncoder, EveryPixelComesBackInItsPaletteColour) {
  // From one band of six rows up, and a band cut short.
  for (const auto& [width, height] : {std::pair{8, 6}, {7, 13}, {64, 13}, {320, 240}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const IndexedImage image = noiseImage(width, height, unsigned(width * height));
    const std::string text = machine::terminal::encodeSixel(image);
    ASSERT_EQ(text.rfind("\x1bP", 0), 0u) << "seven-bit DCS";
    ASSERT_EQ(text.substr(text.size() - 2), "\x1b\\");
    const RgbPixels decoded = decodeSixel(text);
    ASSERT_EQ(decoded.width, width);
    ASSERT_GE(decoded.height, height);
    long wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong += decoded.rgb[size_t(y) * width + x] != throughPercent(image.palette[image.pixels[size_t(y) * width + x]]);
    EXPECT_EQ(wrong, 0);
  }
  IndexedImage empty;
  EXPECT_EQ(machine::terminal::encodeSixel(empty), "");
}

TEST(KittyEncoder, APngInChunksOf4096PlacedOnceUnderOneImageNumber) {
  const IndexedImage image = noiseImage(120, 90, 5);
  const std::string text = machine::terminal::encodeKitty(image, 9);
  const std::vector<KittyCommand> commands = kittyCommands(text);
  ASSERT_GE(commands.size(), 3u) << "the noise needs more than two chunks";
  std::string payload;
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& keys = commands[i].keys;
    EXPECT_NE(keys.find(i + 1 < commands.size() ? "m=1" : "m=0"), std::string::npos) << keys;
    EXPECT_NE(keys.find("q=2"), std::string::npos) << "no answers into the keyboard input";
    EXPECT_EQ(keys.find("a=T") != std::string::npos, i == 0) << keys;
    EXPECT_LE(commands[i].payload.size(), machine::terminal::kKittyChunk);
    if (i + 1 < commands.size()) {
      EXPECT_EQ(commands[i].payload.size(), machine::terminal::kKittyChunk);
    }
    payload += commands[i].payload;
  }
  for (const char* key : {"f=100", "i=9", "p=1", "C=1"}) EXPECT_NE(commands[0].keys.find(key), std::string::npos) << key;
  TempDir dir;
  writeBytes(dir.file("kitty.png"), [&] {
    const std::string png = unbase64(payload);
    return std::vector<uint8_t>(png.begin(), png.end());
  }());
  const IndexedPng png = readIndexedPng(dir.file("kitty.png"));
  EXPECT_EQ(png.width, 120);
  EXPECT_EQ(png.height, 90);
  EXPECT_EQ(png.pixels, image.pixels);
  ASSERT_EQ(png.palette.size(), 768u);
  EXPECT_EQ(std::memcmp(png.palette.data(), image.palette, 768), 0);
}

TEST(KittyEncoder, Base64OfEveryTailLength) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x00"s, "//4A"}};
  for (const auto& c : cases) EXPECT_EQ(machine::terminal::base64(c.bytes), c.text) << c.text;
}

TEST(PixelPicture, SendsTheScaledScreenAtItsCellAndAgainOnlyWhenItChanged) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  machine::setVideoMode(0x13);
  // Column x of the screen in colour x: the scaled picture shows every column.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) machine::videoRam[y * 320 + x] = uint8_t(x);
  machine::outPort(0x3C8, 0);
  for (int i = 0; i < 256; ++i)
    for (uint8_t v : std::initializer_list<uint8_t>{uint8_t(i / 4), uint8_t(63 - i / 4), uint8_t(i % 64)})
      machine::outPort(0x3C9, v);
  machine::terminal::PixelPicture picture(machine::terminal::PixelProtocol::Sixel);
  const std::string first = picture.update(machine::captureScreen(), 100, 40, {6, 13});
  ASSERT_EQ(first.rfind("\x1b[3;1H\x1bP", 0), 0u) << first.substr(0, 20);
  const RgbPixels decoded = decodeSixel(first);
  ASSERT_EQ(decoded.width, 600);
  ASSERT_EQ(decoded.height, 450);
  for (int x = 0; x < decoded.width; ++x) {
    const int source = (x * 320 / 600) % 256;  // the screen column's colour
    const uint8_t dac[3] = {uint8_t(source / 4), uint8_t(63 - source / 4), uint8_t(source % 64)};
    const uint8_t rgb[3] = {machine::dacTo8Bit(dac[0]), machine::dacTo8Bit(dac[1]), machine::dacTo8Bit(dac[2])};
    ASSERT_EQ(decoded.rgb[size_t(200) * decoded.width + x], throughPercent(rgb)) << x;
  }
  EXPECT_EQ(picture.update(machine::captureScreen(), 100, 40, {6, 13}), "") << "nothing changed";
  machine::videoRam[5] = 200;
  EXPECT_NE(picture.update(machine::captureScreen(), 100, 40, {6, 13}), "") << "a pixel changed";
  machine::outPort(0x3C8, 7);
  for (uint8_t v : std::initializer_list<uint8_t>{1, 2, 3}) machine::outPort(0x3C9, v);
  EXPECT_NE(picture.update(machine::captureScreen(), 100, 40, {6, 13}), "") << "a colour changed";
  const std::string resized = picture.update(machine::captureScreen(), 80, 25, {8, 16});
  EXPECT_EQ(resized.rfind("\x1b[0m\x1b[2J\x1b[1;9H\x1bP", 0), 0u) << "the old picture erased first";
  EXPECT_EQ(picture.clear(), "\x1b[0m\x1b[2J");
  EXPECT_NE(picture.update(machine::captureScreen(), 80, 25, {8, 16}), "") << "cleared: drawn again";

  machine::terminal::PixelPicture kitty(machine::terminal::PixelProtocol::Kitty);
  EXPECT_EQ(kitty.update(machine::captureScreen(), 80, 25, {8, 16}).rfind("\x1b[1;9H\x1b_Ga=T", 0), 0u);
  EXPECT_EQ(kitty.clear().rfind(machine::terminal::kittyDeleteAll(), 0), 0u) << "its images deleted";
  machine::setEchoToStandardOutput(true);
  machine::attach(nullptr, nullptr);
}

namespace {
std::string sentBytes;  // what the sender's thread wrote
void collect(const std::string& bytes) { sentBytes += bytes; }
}  // namespace

TEST(PixelSender, WritesFromItsThreadWhatThePictureWouldAndNothingForAnUnchangedScreen) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  machine::setVideoMode(0x13);
  for (int i = 0; i < 64000; ++i) machine::videoRam[i] = uint8_t(i * 7);
  sentBytes.clear();
  machine::terminal::PixelPicture reference(machine::terminal::PixelProtocol::Sixel);
  const std::string expected = reference.update(machine::captureScreen(), 80, 25, {8, 16});
  {
    machine::terminal::PixelSender sender(machine::terminal::PixelProtocol::Sixel, collect);
    sender.offer(machine::captureScreen(), 80, 25, {8, 16});
    sender.drain();
    EXPECT_EQ(sentBytes, expected);
    sender.offer(machine::captureScreen(), 80, 25, {8, 16});
    sender.drain();
    EXPECT_EQ(sentBytes, expected) << "the same screen again sends nothing";
    EXPECT_EQ(sender.clear(), "\x1b[0m\x1b[2J");
    sender.offer(machine::captureScreen(), 80, 25, {8, 16});
  }  // the last offer is written before the thread ends
  EXPECT_EQ(sentBytes, expected + expected);
  machine::setEchoToStandardOutput(true);
  machine::attach(nullptr, nullptr);
}
