#include "machine/terminal/pixel_choice.h"

#include <string_view>

namespace machine::terminal {

bool asksTheTerminal(PixelChoice choice, bool insideMultiplexer) {
  return choice == PixelChoice::Sixel || choice == PixelChoice::Kitty || (choice == PixelChoice::Auto && !insideMultiplexer);
}

PixelProtocol choosePixels(PixelChoice choice, bool insideMultiplexer, const TerminalAnswers& answers) {
  switch (choice) {
    case PixelChoice::Sixel: return PixelProtocol::Sixel;
    case PixelChoice::Kitty: return PixelProtocol::Kitty;
    case PixelChoice::Blocks: return PixelProtocol::Blocks;
    case PixelChoice::Auto: break;
  }
  if (insideMultiplexer || !answers.attributesAnswered) return PixelProtocol::Blocks;
  if (answers.kitty) return PixelProtocol::Kitty;
  if (answers.sixel) return PixelProtocol::Sixel;
  return PixelProtocol::Blocks;
}

bool insideMultiplexer(const char* tmuxVariable, const char* termVariable) {
  if (tmuxVariable && *tmuxVariable) return true;
  const std::string_view term = termVariable ? termVariable : "";
  return term.starts_with("screen") || term.starts_with("tmux");
}

}  // namespace machine::terminal
