// The emulated PC as the program running on it sees it: the VGA's ports and video
// modes, video memory, the BIOS text console, keyboard and tick counter, delays,
// 64 KB memory blocks, the files of its current directory and the end of the run.
// The demo reaches it only through its platform file.
#pragma once
#include <cstdint>
#include <cstdio>

#include "machine/pc/pc_hardware.h"

namespace machine {

// Ports: the DAC's write index and data (0x3C8, 0x3C9) and the input status register (0x3DA).
void outPort(uint16_t port, uint8_t value);
uint8_t inPort(uint16_t port);
// kGraphicsMode clears video memory; any other mode is text mode, blank, with the text colours.
void setVideoMode(uint8_t mode);

// Text console; everything printed also goes to standard output unless a backend
// shows the text screen on the terminal itself.
void clearTextScreen();
void putChar(char c);
void putText(const char* text);

// Keyboard: codes 0..255; a key without a character arrives as 0 and then a second code.
bool keyWaiting();  // the frame loop's poll
uint8_t readKey();

// Time. The BIOS tick counter restarts at 0 at midnight and keeps only a flag for the
// midnight passed; this PC counts the midnights since it started, so that a run of any
// length can be timed.
struct TickCount {
  uint32_t midnights;  // since the machine started
  uint32_t ticks;      // the counter, below 1573040 (one day)
};
TickCount readTickCount();
void delayMs(uint32_t ms);

// Memory: 64 KB blocks from the free conventional memory, cleared; the machine owns them (a
// run after a reset is handed the same blocks again).
uint8_t* allocateBlock();

// Files of the program's current directory. Only regular files open (a directory, a
// device or a FIFO does not), so that no read blocks or runs on without end.
int openRead(const char* name);
uint16_t read(int handle, uint8_t* destination, uint16_t count);
void close(int handle);
FILE* openStream(const char* name, const char* mode);
bool isDirectory(const char* name);

// Ends the run: the backend finishes, streams are flushed, the process exits.
[[noreturn]] void exitProgram(int status);

}  // namespace machine
