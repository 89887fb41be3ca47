// What the terminal answers to the graphics queries, and the way of drawing chosen from it.
#include <gtest/gtest.h>

#include "machine/terminal/pixel_choice.h"
#include "machine/terminal/terminal_answers.h"

using machine::terminal::PixelChoice;
using machine::terminal::PixelProtocol;
using machine::terminal::readTerminalAnswers;
using machine::terminal::TerminalAnswers;

// The attributes request has to stay last. A terminal answers in the order it is asked, so once
// that reply is in, a graphics or size reply still absent will not come, and the wait can end
// without a time limit running out.
TEST(TerminalAnswers, QueriesEndWithTheAttributesWhichEveryTerminalAnswers) {
  const std::string queries = machine::terminal::pixelQueries();
  EXPECT_EQ(queries.rfind("\x1b_G", 0), 0u) << "kitty's query first";
  EXPECT_NE(queries.find("a=q"), std::string::npos);
  // Asks for the size of a cell in pixels; the reply has the form Esc [ 6 ; height ; width t.
  EXPECT_NE(queries.find("\x1b[16t"), std::string::npos);
  EXPECT_EQ(queries.substr(queries.size() - 3), "\x1b[c");
}

// Each case is one whole input read in a single call, so it also fixes what happens to a reply
// that stops halfway.
TEST(TerminalAnswers, ReadsTheAttributesKittysReplyAndTheCellSize) {
  const struct {
    const char* name;
    std::string bytes;
    // Only a complete attributes reply sets answered. Sixel is a 4 among the parameters after the
    // first, which is the terminal's class, and kitty needs an OK for image 31.
    bool answered, sixel, kitty;
    // The reply gives the height first: 6;20;10 is read as 10 wide and 20 high. A size with a zero
    // in it is not taken, and both stay 0.
    int cellWidth, cellHeight;
    // What is no answer stays here in its order, such as typed keys and complete sequences of
    // another kind. A sequence cut off at the end is left out: "a" and a lone Esc give just "a".
    std::string rest;
  } cases[] = {
      {"vt340 with sixel", "\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 0, 0, ""},
      {"vt220 without", "\x1b[?62;1;2;6;9;15;22c", true, false, false, 0, 0, ""},
      {"vt100: 4 as the class is no attribute", "\x1b[?1;2c", true, false, false, 0, 0, ""},
      {"sixel as the last attribute", "\x1b[?64;4c", true, true, false, 0, 0, ""},
      {"14 is not 4", "\x1b[?64;14;44c", true, false, false, 0, 0, ""},
      {"kitty OK and the size, the attributes still to come", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t", false, false, true,
       10, 20, ""},
      {"kitty OK before the attributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, 0, 0, ""},
      {"kitty's own answers, as it sends them", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;c", true, false, true, 9, 20, ""},
      {"kitty refuses", "\x1b_Gi=31;EINVAL:bad format\x1b\\\x1b[?62;22c", true, false, false, 0, 0, ""},
      {"kitty answers another image", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", true, false, false, 0, 0, ""},
      {"cell size", "\x1b[6;16;8t\x1b[?65;4c", true, true, false, 8, 16, ""},
      {"a window size answer is no cell size", "\x1b[4;400;640t\x1b[?65c", true, false, false, 0, 0,
       "\x1b[4;400;640t"},
      {"a zero cell size", "\x1b[6;0;8t\x1b[?65c", true, false, false, 0, 0, "\x1b[6;0;8t"},
      {"keys typed around", "x\x1b[A\x1b[?63;4cq", true, true, false, 0, 0, "x\x1b[Aq"},
      {"no answer", "", false, false, false, 0, 0, ""},
      {"garbage", "\x01\xff?63;4c[c", false, false, false, 0, 0, "\x01\xff?63;4c[c"},
      {"attributes not numbers", "\x1b[?6x;4c", false, false, false, 0, 0, "\x1b[?6x;4c"},
      {"no attributes at all", "\x1b[?c", false, false, false, 0, 0, "\x1b[?c"},
      {"attributes cut off", "\x1b[?63;4", false, false, false, 0, 0, ""},
      {"kitty's reply cut off", "\x1b_Gi=31;O", false, false, false, 0, 0, ""},
      {"a lone Esc at the end waits", "a\x1b", false, false, false, 0, 0, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalAnswers a = readTerminalAnswers(c.bytes);
    EXPECT_EQ(a.attributesAnswered, c.answered);
    EXPECT_EQ(a.sixel, c.sixel);
    EXPECT_EQ(a.kitty, c.kitty);
    EXPECT_EQ(a.cellWidth, c.cellWidth);
    EXPECT_EQ(a.cellHeight, c.cellHeight);
    EXPECT_EQ(a.rest, c.rest);
  }
}

// A forced choice wins over the answers and the multiplexer. Auto draws blocks in a multiplexer or
// while the attributes are unanswered; otherwise it prefers kitty to sixel, and falls back to
// blocks when it has neither.
TEST(PixelChoice, AutoTakesWhatTheTerminalHasAndBlocksWithoutAnAnswerOrInAMultiplexer) {
  TerminalAnswers none;
  TerminalAnswers plain;
  plain.attributesAnswered = true;
  TerminalAnswers sixel = plain;
  sixel.sixel = true;
  TerminalAnswers kitty = plain;
  kitty.kitty = true;
  // Copied from sixel, so it has the attributes answered as well; without that Auto would fall to
  // blocks.
  TerminalAnswers both = sixel;
  both.kitty = true;
  TerminalAnswers sixelUnfinished;  // a 4 but the wait ended: the attributes were never read whole
  sixelUnfinished.sixel = true;
  const struct {
    const char* name;
    PixelChoice choice;
    bool multiplexer;
    // Refers to the locals above, which must outlive the table.
    const TerminalAnswers& answers;
    PixelProtocol drawn;
  } cases[] = {
      {"no answer", PixelChoice::Auto, false, none, PixelProtocol::Blocks},
      {"attributes without sixel", PixelChoice::Auto, false, plain, PixelProtocol::Blocks},
      {"sixel", PixelChoice::Auto, false, sixel, PixelProtocol::Sixel},
      {"kitty", PixelChoice::Auto, false, kitty, PixelProtocol::Kitty},
      {"both: kitty", PixelChoice::Auto, false, both, PixelProtocol::Kitty},
      {"not finished", PixelChoice::Auto, false, sixelUnfinished, PixelProtocol::Blocks},
      {"in tmux", PixelChoice::Auto, true, both, PixelProtocol::Blocks},
      {"sixel forced", PixelChoice::Sixel, true, none, PixelProtocol::Sixel},
      {"kitty forced", PixelChoice::Kitty, false, plain, PixelProtocol::Kitty},
      {"blocks forced", PixelChoice::Blocks, false, both, PixelProtocol::Blocks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(machine::terminal::choosePixels(c.choice, c.multiplexer, c.answers), c.drawn);
  }
  // Blocks need nothing from the terminal, and Auto in a multiplexer is settled as blocks before
  // any answer, so neither sends queries.
  EXPECT_FALSE(machine::terminal::asksTheTerminal(PixelChoice::Blocks, false));
  EXPECT_FALSE(machine::terminal::asksTheTerminal(PixelChoice::Auto, true));
  EXPECT_TRUE(machine::terminal::asksTheTerminal(PixelChoice::Auto, false));
  EXPECT_TRUE(machine::terminal::asksTheTerminal(PixelChoice::Sixel, true)) << "for the cell size";
}

// The first argument is the value of TMUX, the second that of TERM, and either is enough alone. An
// empty TMUX counts as unset, and both may be null, as getenv returns for a variable that is not
// set.
TEST(PixelChoice, MultiplexersAreToldByTmuxOrTerm) {
  EXPECT_TRUE(machine::terminal::insideMultiplexer("/tmp/tmux-0/default,1,0", "xterm"));
  EXPECT_TRUE(machine::terminal::insideMultiplexer(nullptr, "screen-256color"));
  EXPECT_TRUE(machine::terminal::insideMultiplexer("", "tmux-256color"));
  EXPECT_FALSE(machine::terminal::insideMultiplexer("", "xterm-256color"));
  EXPECT_FALSE(machine::terminal::insideMultiplexer(nullptr, nullptr));
}
