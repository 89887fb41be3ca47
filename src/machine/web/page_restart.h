// The page's request to start the program again on another data set: an import made in
// the page (web/import-panel.js) puts its files into the program's file system and asks.
#pragma once
#include <optional>
#include <string>

namespace machine::web {

// The folder the page asked for since the last call, or nothing.
std::optional<std::string> takeRestartRequest();
// The program has ended and waits for a request: a program that ended otherwise (its
// last exit) takes none.
void announceRestartAwaited();

}  // namespace machine::web
