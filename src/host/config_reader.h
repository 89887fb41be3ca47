// Reading the configuration file: the file through the same checks as a script file (a
// small regular file), its "name = value" lines taken apart, and every fault given as
// "FILE:LINE: what is wrong" in lumivo's own words.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A file larger than this is not a configuration file lumivo wrote or a person typed.
constexpr size_t kLargestConfig = 64 * 1024;

struct ConfigSetting {
  int line;  // counted from 1
  std::string name;
  std::string value;  // without its quotes
};

struct ConfigRead {
  std::vector<ConfigSetting> settings;
  std::string error;  // "FILE: ..." or "FILE:LINE: ..."; empty when the file was read
};

// `given`: named with --config, so a missing file is a fault; at the default path a
// missing file is no configuration, but anything else there that cannot be read is one.
ConfigRead readConfigFile(const std::string& path, bool given);

// The lines of a file's text; `path` only names the file in the faults.
ConfigRead parseConfigText(const std::string& text, const std::string& path);

// Text from a file or the command line as a message may quote it: control bytes as
// \xNN, and at most `longest` characters, the rest as "...".
constexpr size_t kLongestQuote = 60;
constexpr size_t kLongestMessage = 400;
std::string quotable(std::string_view text, size_t longest = kLongestQuote);

}  // namespace host
