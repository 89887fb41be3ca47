// Text from a file or the command line as a message quotes it: control bytes (an escape
// sequence the terminal would act on, a NUL that would cut the message short) spelled
// out as \xNN, and no more than a screenful of it.
#pragma once
#include <cstddef>
#include <string>

namespace machine {

// At most `limit` bytes of the text, then "... (N bytes in all)".
std::string quotedText(const std::string& text, size_t limit = 80);

}  // namespace machine
