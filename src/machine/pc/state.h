// The machine's state, shared by its own source files only.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

namespace machine::detail {

struct State {
  Clock* clock = nullptr;
  Backend* backend = nullptr;

  uint8_t mode = kTextMode;
  uint8_t dac[256][3] = {};
  uint8_t dacWriteIndex = 0;
  uint8_t dacComponent = 0;
  uint64_t dacVersion = 0;
  uint64_t lastRetraceSeen = UINT64_MAX;
  uint64_t awaitedRetrace = UINT64_MAX;  // the refresh whose retrace the last status read waits for

  TextCell text[kTextRows][kTextColumns] = {};
  int cursorRow = 0;
  int cursorColumn = 0;
  uint64_t textVersion = 0;
  bool echo = true;
  bool lineOpen = false;  // standard output's last line has no line end yet
  bool textOverPicture = false;  // text was printed while mode 13h was in force

  std::deque<uint8_t> keys;
  int failureStatus = 0;

  uint64_t freeBytes = 600 * 1024;
  // Every 64 KB block the program was given, kept for the next run after a reset (the window
  // runs the demo again after a drop), so that the runs do not each take new memory.
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  size_t blocksInUse = 0;
  std::string dataDirectory = ".";
};

State& state();
void loadTextColours();
void blankText();

}  // namespace machine::detail
