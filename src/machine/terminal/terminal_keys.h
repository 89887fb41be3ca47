// Bytes typed on a terminal to the codes the BIOS keyboard service would give the demo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace machine::terminal {

struct KeyBytes {
  std::vector<uint8_t> codes;  // extended keys as 0 and then the PC scan code
  bool interrupt = false;      // Ctrl+C was typed
};

// Translates a whole read from the terminal. An Esc alone in the read is the Esc
// key; an Esc that starts a known sequence is that key; unknown sequences are dropped.
KeyBytes translateTerminalInput(const std::string& bytes);

}  // namespace machine::terminal
