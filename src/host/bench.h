// --bench: the demo's own frame path timed on this machine, for every configuration
// it can show, with a table (or JSON) of frames per second and microseconds per frame.
#pragma once
#include <string>

#include "host/options.h"

namespace host {

// Initialises the demo on the data directory, measures, prints; returns the exit status.
int runBench(const Options& o, const std::string& dataDirectory);

}  // namespace host
