// Headless scripts: commands separated by ';' or line ends.
//   key K       queue one key code: a printable character, a name (esc, space, enter,
//               tab, backspace) or a number 0..255
//   frames N    let N passes of the frame loop run before the next command
//   shot FILE   write the screen as it is now to FILE (a PNG)
//   xray NAME   write how the frame last drawn was made: NAME.json, NAME-bins.png and
//               the views as NAME-VIEW.png
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

struct ScriptCommand {
  enum Kind { Key, Frames, Shot, Xray } kind;
  uint32_t value = 0;  // the key code or the number of passes
  std::string file;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // empty when the script is valid
};

ScriptParse parseScript(const std::string& text);

// Text from the user as a message quotes it: control bytes (but tab) spelt \xNN, and
// anything longer than 60 bytes cut there with "..." (never inside a UTF-8 character),
// so that a message stays one short line whatever it quotes.
std::string quoted(const std::string& text);

// A key's code from its script spelling, or nothing when it names no key.
std::optional<uint8_t> keyCode(const std::string& word);

}  // namespace machine
