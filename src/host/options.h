// The host program's options: how the emulated PC is shown, driven and timed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/option_values.h"
#include "machine/backend/capture_shape.h"

namespace host {

struct Options {
  BackendChoice backend = BackendChoice::Auto;
  std::string dataDirectory;     // empty: the built-in asset set
  std::string script;            // headless commands
  std::string scriptFile;
  std::string view;  // the view the frame loop starts in (view_link.h); empty: the usual start
  uint32_t memoryKb = 600;  // free conventional memory for the 64 KB blocks
  Speed speed = Speed::Vga;
  int scale = 0;              // window: starting size as a multiple of 320 x 240; 0 picks one
  bool fullscreen = false;
  int refreshRate = 0;        // window: the display's refresh rate in Hz; 0: what the display says
  std::string presentLog;     // window: a line per picture shown; empty: none
  TerminalPixels terminalPixels = TerminalPixels::Auto;
  std::optional<machine::CaptureShape> shotSize;  // empty: raw for `shot`, 4:3 for F12
  std::string shotDir;   // F12's folder; empty: the desktop's pictures folder or the data home
  std::string record;  // animated GIF of the screen; empty: none
  bool recordIsTheTours = false;  // the record file was chosen for the tour, not given
  std::optional<machine::CaptureShape> recordSize;  // empty: raw
  int recordDelay = 2;  // the shortest delay between recorded images, in centiseconds
  uint32_t recordFrom = 0;  // the pass of the frame loop the recording begins with; 0: the start
  bool tour = false;  // the built-in tour instead of a script
  bool bench = false;  // measure the frame path and print a table
  bool json = false;  // the benchmark as JSON
  uint32_t benchFrames = 2000;  // measured frames per configuration
};

// The outcome of reading the command line: options to run with, or an exit status
// (0 after --help or --version, 2 after a bad option, with the message printed).
struct ParsedOptions {
  Options options;
  std::optional<int> exitStatus;
};

ParsedOptions parseOptions(int argc, char** argv);

}  // namespace host
