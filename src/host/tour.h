// The built-in tour: a headless script through every style, bump mapping, vertex
// dots, the distance and speed keys and the rotation stop, about 30 seconds long.
#pragma once
#include <string>
#include <vector>

#include "host/options.h"
#include "machine/headless/script.h"

namespace host {

const char* tourScript();
// The tour's commands; being built in, its script always parses.
std::vector<machine::ScriptCommand> tourCommands();

// The file `auto` records the tour to where it finds no display.
constexpr const char* kTourRecording = "lumivo-tour.gif";

// What `auto` does where it opens no window: without a script the tour plays (headless)
// and is recorded, to the --record file or else lumivo-tour.gif in the videos or pictures
// folder or the data home (defaultRecordingFolder). Returns whether it applies.
bool playTourWithoutDisplay(Options& o);

// The line that says where the tour's recording is, for the end of such a run.
std::string tourRecordingNote(const std::string& path);

}  // namespace host
