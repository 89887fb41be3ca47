#include "machine/terminal/terminal_answers.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace machine::terminal {
namespace {

constexpr char kEsc = '\x1b';
constexpr const char* kKittyQueryId = "31";

// The numbers of a parameter list "6;16;8"; empty where one is not a number. An empty
// parameter is left out: kitty ends its attributes with one ("?62;c").
std::vector<int> numbers(const std::string& list) {
  std::vector<int> values;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end == start) {
      if (end == list.size()) return values;
      start = end + 1;
      continue;
    }
    int value = 0;
    const auto [at, fault] = std::from_chars(list.data() + start, list.data() + end, value);
    if (fault != std::errc() || at != list.data() + end) return {};
    values.push_back(value);
    if (end == list.size()) return values;
    start = end + 1;
  }
}

// One CSI answer ("?62;4c", "6;16;8t") into the answers; false when it is none of them.
bool readCsiAnswer(const std::string& body, TerminalAnswers& answers) {
  if (body.size() >= 2 && body.front() == '?' && body.back() == 'c') {
    const std::vector<int> attributes = numbers(body.substr(1, body.size() - 2));
    if (attributes.empty()) return false;
    answers.attributesAnswered = true;
    for (size_t i = 1; i < attributes.size(); ++i) answers.sixel = answers.sixel || attributes[i] == 4;
    return true;
  }
  if (body.size() >= 2 && body.back() == 't') {
    const std::vector<int> size = numbers(body.substr(0, body.size() - 1));
    if (size.size() != 3 || size[0] != 6 || size[1] <= 0 || size[2] <= 0) return false;
    answers.cellHeight = size[1];
    answers.cellWidth = size[2];
    return true;
  }
  return false;
}

// A kitty graphics answer "Gi=31;OK": OK to our query image, anything else a refusal.
bool readKittyAnswer(const std::string& body, TerminalAnswers& answers) {
  if (body.rfind("G", 0) != 0) return false;
  const size_t semicolon = body.find(';');
  if (semicolon == std::string::npos) return false;
  const std::string keys = body.substr(1, semicolon - 1);
  if (keys != std::string("i=") + kKittyQueryId) return false;
  answers.kitty = body.substr(semicolon + 1) == "OK";
  return true;
}

}  // namespace

std::string pixelQueries() {
  // A 1 x 1 RGB image queried, not stored (a=q); then the cell size; then the attributes.
  return std::string("\x1b_Gi=") + kKittyQueryId + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" + "\x1b[16t" + "\x1b[c";
}

TerminalAnswers readTerminalAnswers(const std::string& bytes) {
  TerminalAnswers answers;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEsc || i + 1 >= bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != '_')) {
      if (bytes[i] == kEsc && i + 1 == bytes.size()) break;  // perhaps the start of an answer
      answers.rest += bytes[i++];
      continue;
    }
    if (bytes[i + 1] == '[') {
      // CSI: parameters and intermediates, then a final byte 0x40..0x7E.
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end == bytes.size()) break;
      const std::string body = bytes.substr(i + 2, end - i - 1);
      if (!readCsiAnswer(body, answers)) answers.rest += bytes.substr(i, end - i + 1);
      i = end + 1;
    } else {
      // APC: up to the string terminator Esc backslash.
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string::npos) break;
      readKittyAnswer(bytes.substr(i + 2, end - i - 2), answers);
      i = end + 2;
    }
  }
  return answers;
}

}  // namespace machine::terminal
