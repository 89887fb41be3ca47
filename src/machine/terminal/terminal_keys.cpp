#include "machine/terminal/terminal_keys.h"

#include "machine/pc/pc_hardware.h"

namespace machine::terminal {
namespace {

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kDel = 0x7F;  // what the Backspace key sends

struct Sequence {
  const char* bytes;  // after the Esc
  uint8_t scanCode;
};

// Cursor block and F1..F10 as xterm-like terminals send them.
constexpr Sequence kSequences[] = {
    {"[A", scan::kUp},     {"[B", scan::kDown},   {"[C", scan::kRight},  {"[D", scan::kLeft},
    {"[H", scan::kHome},   {"[F", scan::kEnd},    {"OH", scan::kHome},   {"OF", scan::kEnd},
    {"[1~", scan::kHome},  {"[4~", scan::kEnd},   {"[2~", scan::kInsert}, {"[3~", scan::kDelete},
    {"[5~", scan::kPageUp}, {"[6~", scan::kPageDown}, {"OP", scan::kF1},   {"OQ", scan::kF2},
    {"OR", scan::kF3},     {"OS", scan::kF4},     {"[15~", scan::kF5},   {"[17~", scan::kF6},
    {"[18~", scan::kF7},   {"[19~", scan::kF8},   {"[20~", scan::kF9},   {"[21~", scan::kF10},
};

// Length of the escape sequence starting after an Esc at `at`: CSI ends at a byte
// 0x40..0x7E, SS3 after one more byte, an APC at its string terminator.
size_t sequenceLength(const std::string& bytes, size_t at) {
  if (at >= bytes.size()) return 0;
  // An application program command (a graphics answer come late) runs to Esc backslash.
  if (bytes[at] == '_') {
    const size_t end = bytes.find("\x1b\\", at);
    return end == std::string::npos ? bytes.size() - at : end + 2 - at;
  }
  if (bytes[at] == 'O') return at + 1 < bytes.size() ? 2 : 0;
  if (bytes[at] != '[') return 0;
  for (size_t i = at + 1; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return i - at + 1;
  }
  return 0;
}

}  // namespace

KeyBytes translateTerminalInput(const std::string& bytes) {
  KeyBytes keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c == key::kEsc) {
      const size_t length = sequenceLength(bytes, i + 1);
      if (length == 0) {
        keys.codes.push_back(key::kEsc);
        continue;
      }
      const std::string body = bytes.substr(i + 1, length);
      for (const Sequence& s : kSequences) {
        if (body == s.bytes) {
          keys.codes.push_back(key::kExtended);
          keys.codes.push_back(s.scanCode);
          break;
        }
      }
      i += length;
    } else if (c == kCtrlC) {
      keys.interrupt = true;
    } else if (c == '\n' || c == '\r') {
      keys.codes.push_back(key::kEnter);
    } else if (c == kDel) {
      keys.codes.push_back(key::kBackspace);
    } else if (c < 0x80) {
      keys.codes.push_back(c);
    }
  }
  return keys;
}

}  // namespace machine::terminal
