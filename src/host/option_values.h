// The options whose value is one of a few words (the backend, the speed): each word and
// the value it stands for, in one table, so that a value is parsed once where it is read
// and the rest of the host compares values, never words.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BackendChoice { Auto, Window, Terminal, Headless };

// How the terminal draws mode 13h: auto asks the terminal; the others force a way.
enum class TerminalPixels { Auto, Sixel, Kitty, Blocks };

// Vga: one pass per 70 Hz refresh; Max: unthrottled on the real clock.
enum class Speed { Vga, Max };

template <typename Value>
struct NamedValue {
  const char* word;
  Value value;
};

// In the order the help lists them.
inline constexpr NamedValue<BackendChoice> kBackendWords[] = {
    {"auto", BackendChoice::Auto},
    {"window", BackendChoice::Window},
    {"terminal", BackendChoice::Terminal},
    {"headless", BackendChoice::Headless},
};
inline constexpr NamedValue<TerminalPixels> kTerminalPixelWords[] = {
    {"auto", TerminalPixels::Auto},
    {"sixel", TerminalPixels::Sixel},
    {"kitty", TerminalPixels::Kitty},
    {"blocks", TerminalPixels::Blocks},
};
inline constexpr NamedValue<Speed> kSpeedWords[] = {{"vga", Speed::Vga}, {"max", Speed::Max}};

// The value a word stands for; nothing for a word not in the table.
template <typename Value, size_t N>
std::optional<Value> valueOfWord(const NamedValue<Value> (&table)[N], std::string_view word) {
  for (const NamedValue<Value>& entry : table)
    if (word == entry.word) return entry.value;
  return std::nullopt;
}

template <typename Value, size_t N>
const char* wordOf(const NamedValue<Value> (&table)[N], Value value) {
  for (const NamedValue<Value>& entry : table)
    if (entry.value == value) return entry.word;
  return "";
}

template <typename Value, size_t N>
std::vector<std::string> wordsOf(const NamedValue<Value> (&table)[N]) {
  std::vector<std::string> words;
  for (const NamedValue<Value>& entry : table) words.emplace_back(entry.word);
  return words;
}

}  // namespace host
