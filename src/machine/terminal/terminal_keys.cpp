#include "machine/terminal/terminal_keys.h"

namespace machine::terminal {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;

struct Sequence {
  const char* bytes;  // after the Esc
  uint8_t scanCode;
};

// Cursor block and F1..F10 as xterm-like terminals send them.
constexpr Sequence kSequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OH", 0x47},   {"OF", 0x4F},   {"[1~", 0x47},  {"[4~", 0x4F},  {"[2~", 0x52},  {"[3~", 0x53},
    {"[5~", 0x49},  {"[6~", 0x51},  {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},
    {"[15~", 0x3F}, {"[17~", 0x40}, {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44},
};

// Length of the escape sequence starting after an Esc at `at`: CSI ends at a byte
// 0x40..0x7E, SS3 after one more byte.
size_t sequenceLength(const std::string& bytes, size_t at) {
  if (at >= bytes.size()) return 0;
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
    if (c == kEsc) {
      const size_t length = sequenceLength(bytes, i + 1);
      if (length == 0) {
        keys.codes.push_back(kEsc);
        continue;
      }
      const std::string body = bytes.substr(i + 1, length);
      for (const Sequence& s : kSequences) {
        if (body == s.bytes) {
          keys.codes.push_back(0);
          keys.codes.push_back(s.scanCode);
          break;
        }
      }
      i += length;
    } else if (c == kCtrlC) {
      keys.interrupt = true;
    } else if (c == '\n' || c == '\r') {
      keys.codes.push_back(13);
    } else if (c == 0x7F) {
      keys.codes.push_back(8);
    } else if (c < 0x80) {
      keys.codes.push_back(c);
    }
  }
  return keys;
}

}  // namespace machine::terminal
