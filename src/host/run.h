// Start-up of the emulated PC and the demo on it.
#pragma once
#include <string>

#include "host/options.h"

namespace host {

// The whole program: options, then the demo on the chosen backend. Returns the exit status.
int hostMain(int argc, char** argv);

// The built-in asset set: share/lumivo beside the program's bin/, else the build tree's.
std::string defaultDataDirectory();

}  // namespace host
