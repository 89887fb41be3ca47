#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "machine/pc/backend_interface.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"
#include "machine/terminal/terminal_keys.h"
#include "machine/terminal/terminal_picture.h"

using machine::terminal::pictureArea;
using machine::terminal::translateTerminalInput;

TEST(TerminalKeys, BytesBecomeKeyCodes) {
  const struct {
    const char* bytes;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"q", {'q'}},
      {"Q", {'Q'}},
      {" ", {32}},
      {"\r", {13}},
      {"\x7f", {8}},
      {"\x1b", {27}},
      {"\x1b[A", {0, 0x48}},
      {"\x1b[D\x1b[C", {0, 0x4B, 0, 0x4D}},
      {"\x1bOP", {0, 0x3B}},
      {"\x1b[21~", {0, 0x44}},
      {"\x1b[5~", {0, 0x49}},
      {"\x1b[99~a", {'a'}},  // an unknown sequence is dropped, what follows is kept
      {"ab\x1b", {'a', 'b', 27}},
      {"\x1b_Gi=31;OK\x1b\\q", {'q'}},  // a graphics answer come late is no Esc key
      {"\xc3\xa9", {}},  // characters outside ASCII have no code
  };
  for (const auto& c : cases) {
    const auto keys = translateTerminalInput(c.bytes);
    EXPECT_EQ(keys.codes, c.codes) << c.bytes;
    EXPECT_FALSE(keys.interrupt);
  }
  const auto interrupted = translateTerminalInput("a\x03");
  EXPECT_TRUE(interrupted.interrupt);
  EXPECT_EQ(interrupted.codes, std::vector<uint8_t>{'a'});
}

TEST(TerminalPicture, AreaIsTheLargest4By3OfSquarePixelsCentred) {
  const struct {
    int columns, rows;
    machine::terminal::Area area;
  } cases[] = {
      {80, 24, {8, 0, 64, 24}},     // 64 x 48 pixels, limited by the height
      {200, 50, {33, 0, 133, 49}},  // 133 x 99 -> 98 pixel rows
      {80, 100, {0, 35, 80, 30}},   // limited by the width: 80 x 60 pixels
      {1, 1, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    const auto a = pictureArea(c.columns, c.rows);
    EXPECT_EQ(a.left, c.area.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.top, c.area.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.width, c.area.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(a.height, c.area.height) << c.columns << "x" << c.rows;
  }
}

TEST(TerminalPicture, SendsOnlyWhatChanged) {
  machine::VirtualClock clock;
  machine::attach(&clock, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  machine::putText("Hi");
  machine::terminal::TerminalPicture picture;
  const std::string first = picture.update(80, 25);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("Hi"), std::string::npos);
  EXPECT_EQ(picture.update(80, 25), "");
  machine::putText("!");
  // Only the new character, at row 1 column 3.
  const std::string third = picture.update(80, 25);
  EXPECT_NE(third.find("\x1b[1;3H"), std::string::npos) << third;
  EXPECT_NE(third.find("!"), std::string::npos);
  EXPECT_EQ(third.find("Hi"), std::string::npos);

  machine::setVideoMode(0x13);
  std::memset(machine::videoRam, 0, 64000);
  machine::outPort(0x3C8, 1);
  for (uint8_t v : std::initializer_list<uint8_t>{63, 0, 0}) machine::outPort(0x3C9, v);
  machine::videoRam[0] = 1;  // the top-left pixel red: the upper half of the first cell
  const std::string graphics = picture.update(80, 25);
  // The first cell of the centred picture is column 8; its lower pixel stays black.
  EXPECT_NE(graphics.find("\x1b[38;2;255;0;0m\xE2\x96\x80"), std::string::npos) << graphics.substr(0, 400);
  machine::setEchoToStandardOutput(true);
  machine::attach(nullptr, nullptr);
}

TEST(TerminalPicture, TextPrintedInMode13hCoversThePictureAndTheCursorStandsOnlyInTextMode) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  machine::terminal::TerminalPicture picture;
  for (const char* c = "Press a key"; *c; ++c) machine::putChar(*c);
  const std::string text = picture.update(80, 25);
  EXPECT_NE(text.find("\x1b[1;12H\x1b[?25h"), std::string::npos) << "the cursor after the prompt, shown";

  machine::setVideoMode(0x13);
  std::memset(machine::videoRam, 1, 64000);
  machine::outPort(0x3C8, 1);
  for (int c = 0; c < 3; ++c) machine::outPort(0x3C9, 63);  // colour 1 is white
  const std::string graphics = picture.update(80, 25);
  EXPECT_NE(graphics.find("\x1b[?25l"), std::string::npos) << "no cursor over the picture";
  EXPECT_EQ(graphics.find("failed"), std::string::npos);
  for (const char* c = "\nfailed"; *c; ++c) machine::putChar(*c);
  const std::string over = picture.update(80, 25);
  EXPECT_NE(over.find("failed"), std::string::npos);
  // Light grey on black, not the picture's white.
  EXPECT_NE(over.find("\x1b[38;2;170;170;170m"), std::string::npos) << over;
  EXPECT_NE(over.find("\x1b[48;2;0;0;0m"), std::string::npos);
  machine::setEchoToStandardOutput(true);
}

// A terminal smaller than 80 x 25 cuts the text screen; its last row says so while the
// text is shown, and says nothing at 80 x 25 or over the picture alone.
TEST(TerminalPicture, ASmallerTerminalSaysTheTextIsCut) {
  machine::attach(nullptr, nullptr);
  machine::reset();
  machine::setEchoToStandardOutput(false);
  machine::putText("Press a key");
  const struct {
    int columns, rows;
    bool said;
  } cases[] = {{80, 25, false}, {120, 40, false}, {60, 25, true}, {80, 20, true}, {40, 10, true}};
  for (const auto& c : cases) {
    machine::terminal::TerminalPicture picture;
    const std::string sent = picture.update(c.columns, c.rows);
    const std::string where = "\x1b[" + std::to_string(c.rows) + ";1H";
    const std::string start = "lumivo: this terminal is " + std::to_string(c.columns) + " x " + std::to_string(c.rows);
    EXPECT_EQ(sent.find(where) != std::string::npos && sent.find(start.substr(0, size_t(c.columns))) != std::string::npos,
              c.said)
        << c.columns << " x " << c.rows;
    EXPECT_NE(sent.find("Press a key"), std::string::npos) << c.columns << " x " << c.rows;
  }
  machine::setVideoMode(0x13);
  machine::terminal::TerminalPicture picture;
  EXPECT_EQ(picture.update(60, 20).find("lumivo: this terminal"), std::string::npos) << "over the picture alone";
  machine::setEchoToStandardOutput(true);
}
