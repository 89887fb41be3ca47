#include "machine/headless/script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "machine/pc/pc_hardware.h"

namespace machine {
namespace {

std::optional<uint32_t> number(const std::string& word, uint32_t limit) {
  if (word.empty() || word.size() > 10) return std::nullopt;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  const unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
  if (value > limit) return std::nullopt;
  return static_cast<uint32_t>(value);
}

constexpr size_t kQuotedLimit = 60;
constexpr size_t kLongestPath = 4096;  // PATH_MAX: no longer name can be opened

}  // namespace

std::string quoted(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A UTF-8 character has at most 3 bytes after its first: a longer run is no text.
    const bool continuing = (byte & 0xC0) == 0x80 && out.size() < kQuotedLimit + 3;
    if (out.size() >= kQuotedLimit && !continuing) return out + "...";
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

std::optional<uint8_t> keyCode(const std::string& word) {
  static const struct {
    const char* name;
    uint8_t code;
  } kNames[] = {{"esc", key::kEsc}, {"space", key::kSpace}, {"enter", key::kEnter}, {"tab", key::kTab}, {"backspace", key::kBackspace}};
  for (const auto& n : kNames)
    if (word == n.name) return n.code;
  if (word.size() == 1 && !std::isdigit(static_cast<unsigned char>(word[0])) &&
      std::isprint(static_cast<unsigned char>(word[0])))
    return static_cast<uint8_t>(word[0]);
  if (auto value = number(word, 255)) return static_cast<uint8_t>(*value);
  return std::nullopt;
}

ScriptParse parseScript(const std::string& text) {
  ScriptParse result;
  std::string piece;
  int index = 0;
  auto fail = [&](const std::string& why) {
    result.error = "script command " + std::to_string(index) + " (\"" + quoted(piece) + "\"): " + why;
  };
  std::string normalised = text;
  for (char& c : normalised)
    if (c == '\n' || c == '\r') c = ';';
  std::istringstream in(normalised);
  while (std::getline(in, piece, ';')) {
    const auto w = words(piece);
    if (w.empty()) continue;
    ++index;
    // A file or the page's address can hold a NUL, which would end a name or a number early.
    if (piece.find('\0') != std::string::npos) return fail("a NUL byte is part of no command"), result;
    if (w[0] == "key") {
      if (w.size() != 2) return fail("key takes one key: a character, esc, space, enter, tab, backspace or 0..255"), result;
      const auto code = keyCode(w[1]);
      if (!code) return fail("unknown key '" + quoted(w[1]) + "'"), result;
      result.commands.push_back({ScriptCommand::Key, *code, {}});
    } else if (w[0] == "frames") {
      const auto n = w.size() == 2 ? number(w[1], 100000000) : std::nullopt;
      if (!n) return fail("frames takes a number of passes 0..100000000"), result;
      result.commands.push_back({ScriptCommand::Frames, *n, {}});
    } else if (w[0] == "shot") {
      if (w.size() != 2) return fail("shot takes one file name"), result;
      if (w[1].size() > kLongestPath) return fail("shot's file name is longer than " + std::to_string(kLongestPath) + " bytes"), result;
      result.commands.push_back({ScriptCommand::Shot, 0, w[1]});
    } else if (w[0] == "xray") {
      if (w.size() != 2) return fail("xray takes one name for its files"), result;
      result.commands.push_back({ScriptCommand::Xray, 0, w[1]});
    } else {
      return fail("unknown command '" + quoted(w[0]) + "' (known: key, frames, shot, xray)"), result;
    }
  }
  return result;
}

}  // namespace machine
