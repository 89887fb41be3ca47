// The BIOS text console: 80 x 25 cells, a cursor, line feeds and scrolling.
// Everything printed is also written to standard output.
#include <cstdio>
#include <cstring>

#include "machine/pc/state.h"

namespace machine {

namespace detail {
void blankText() {
  auto& s = state();
  for (auto& row : s.text)
    for (auto& cell : row) cell = {' ', kDefaultAttribute};
  s.cursorRow = 0;
  s.cursorColumn = 0;
  ++s.textVersion;
}
}  // namespace detail

namespace {
void scrollUp() {
  auto& s = detail::state();
  std::memmove(&s.text[0][0], &s.text[1][0], sizeof(TextCell) * kTextColumns * (kTextRows - 1));
  for (auto& cell : s.text[kTextRows - 1]) cell = {' ', kDefaultAttribute};
}

void lineFeed() {
  auto& s = detail::state();
  if (++s.cursorRow == kTextRows) {
    scrollUp();
    s.cursorRow = kTextRows - 1;
  }
}
}  // namespace

void clearTextScreen() { detail::blankText(); }

void setEchoToStandardOutput(bool echo) { detail::state().echo = echo; }

void putChar(char c) {
  auto& s = detail::state();
  if (s.echo) {
    std::fputc(c, stdout);
    s.lineOpen = c != '\n';
  }
  // The BIOS draws the characters into the picture; a person must be able to read them.
  if (s.mode == kGraphicsMode) s.textOverPicture = true;
  switch (c) {
    case '\n':  // the C library writes a line end as carriage return and line feed
      s.cursorColumn = 0;
      lineFeed();
      break;
    case '\r':
      s.cursorColumn = 0;
      break;
    case '\a':  // the bell sounds; nothing is drawn
      break;
    case '\b':
      if (s.cursorColumn > 0) --s.cursorColumn;
      break;
    case '\t':
      do putChar(' ');
      while (s.cursorColumn % 8 != 0);
      return;
    default:
      s.text[s.cursorRow][s.cursorColumn] = {static_cast<uint8_t>(c), kDefaultAttribute};
      if (++s.cursorColumn == kTextColumns) {
        s.cursorColumn = 0;
        lineFeed();
      }
  }
  ++s.textVersion;
  s.backend->textPrinted();
}

void putText(const char* text) {
  while (*text) putChar(*text++);
  std::fflush(stdout);
}

const TextCell* textCells() { return &detail::state().text[0][0]; }
uint64_t textVersion() { return detail::state().textVersion; }
int cursorRow() { return detail::state().cursorRow; }
int cursorColumn() { return detail::state().cursorColumn; }

std::string textScreenLines() {
  std::string out;
  for (const auto& row : detail::state().text) {
    std::string line;
    for (const auto& cell : row) line += static_cast<char>(cell.character);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

}  // namespace machine
