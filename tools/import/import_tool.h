// lumivo-import: the command line, testable without a process.
#pragma once
#include <ostream>

namespace lumivo_import {

// Writes a complete asset set: the files given on the command line converted, the
// rest from the built-in default set. Returns the exit status (0, 1 when an input
// cannot be used or the output cannot be written, 2 for a usage error).
int runImport(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace lumivo_import
