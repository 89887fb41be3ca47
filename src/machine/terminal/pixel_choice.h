// How the picture of mode 13h is drawn in a terminal: in half blocks, which every colour
// terminal shows, or in true pixels through sixel graphics or the kitty graphics protocol.
#pragma once
#include "machine/terminal/terminal_answers.h"

namespace machine::terminal {

enum class PixelChoice { Auto, Sixel, Kitty, Blocks };  // what the person asked for
enum class PixelProtocol { Blocks, Sixel, Kitty };      // what is drawn

// Whether the queries are sent at all: not when blocks are asked for, and not inside a
// terminal multiplexer left to choose, which keeps its panes as cells.
bool asksTheTerminal(PixelChoice choice, bool insideMultiplexer);

// A choice forced is taken; auto takes what the terminal answered it has, kitty first
// (full colour, a compressed picture), blocks when it answered neither or not at all.
PixelProtocol choosePixels(PixelChoice choice, bool insideMultiplexer, const TerminalAnswers& answers);

// tmux or screen, told by $TMUX or a TERM of theirs.
bool insideMultiplexer(const char* tmuxVariable, const char* termVariable);

}  // namespace machine::terminal
