// Reading --script-file: a regular file of at most a megabyte (a FIFO or a device is
// refused rather than waited on or read without end).
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace host {

constexpr size_t kLargestScript = 1 << 20;

// The file's text, or nothing with the reason in `error`.
std::optional<std::string> readScriptFile(const std::string& path, std::string& error);

}  // namespace host
