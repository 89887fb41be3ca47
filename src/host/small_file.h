// Reading a file the user named (a script, the configuration): only a regular file of
// at most a given size, so that a FIFO is refused rather than waited on and a device
// such as /dev/zero rather than read without end.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace host {

// The file's text, or nothing with the reason in `error` (the system's words for a
// failed open, "not a regular file" or "larger than <limitText>").
std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit, const char* limitText,
                                                std::string& error);

}  // namespace host
