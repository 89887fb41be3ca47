// What a terminal says about itself when asked: whether it draws sixel graphics (a 4
// among its Primary Device Attributes), whether it takes the kitty graphics protocol (an
// OK to a query image), and how large a character cell is in pixels. The attributes are
// asked last: every terminal answers them, so their answer ends the wait.
#pragma once
#include <string>

namespace machine::terminal {

// The queries, in the order they must be sent: kitty's, the cell size, the attributes.
std::string pixelQueries();

struct TerminalAnswers {
  bool attributesAnswered = false;  // the attributes came: nothing more will
  bool sixel = false;
  bool kitty = false;
  int cellWidth = 0;  // 0: not said
  int cellHeight = 0;
  std::string rest;  // bytes that answer none of the queries (keys typed meanwhile)
};

// Reads everything the terminal sent since the queries. A sequence cut off at the end
// waits for more bytes: it is neither an answer nor part of rest.
TerminalAnswers readTerminalAnswers(const std::string& bytes);

}  // namespace machine::terminal
