#include "host/config_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/small_file.h"

namespace host {

namespace {

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool isControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

}  // namespace

std::string quotable(std::string_view text, size_t longest) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (k == longest) return out + "...";
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (isControl(c)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

ConfigRead readConfigFile(const std::string& path, bool given) {
  ConfigRead read;
  std::string why;
  const std::optional<std::string> text = readSmallRegularFile(path, kLargestConfig, "64 KB", why);
  if (!text) {
    if (!given && why == std::strerror(ENOENT)) return read;
    read.error = path + ": cannot be read as the configuration file: " + why;
    return read;
  }
  return parseConfigText(*text, path);
}

ConfigRead parseConfigText(const std::string& text, const std::string& path) {
  ConfigRead read;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string at = path + ":" + std::to_string(number) + ": ";
    for (const char c : line) {
      if (!isControl(static_cast<unsigned char>(c))) continue;
      read.error = at + "the line holds a control character ('" + quotable(line) +
                   "'); the configuration is a text file of name = value lines";
      return read;
    }
    line = trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      read.error = at + "'" + quotable(line) + "': lumivo's configuration has no sections; write each option as name = value";
      return read;
    }
    const size_t equals = line.find('=');
    const std::string_view name = trimmed(line.substr(0, equals == std::string_view::npos ? line.size() : equals));
    if (equals == std::string_view::npos || name.empty()) {
      read.error = at + "'" + quotable(line) + "' is not a setting; write name = value";
      return read;
    }
    std::string_view value = trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    read.settings.push_back({number, std::string(name), std::string(value)});
  }
  return read;
}

}  // namespace host
