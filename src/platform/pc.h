// What the demo asks of the PC it runs on: the video modes, the DAC ports, the
// retrace bit, video memory, the tick counter, the keyboard, the text console,
// delays, 64 KB memory blocks and the file services. The emulated PC provides them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;

extern uint8_t* const videoMemory;

void outPort(uint16_t port, uint8_t value);
uint8_t inPort(uint16_t port);
void setVideoMode(uint8_t mode);

// The 18.2 Hz tick counter, which restarts at 0 at midnight, and the midnights it has
// passed since the PC started (counted, where the BIOS keeps only a flag).
struct TickReading {
  uint32_t midnights;
  uint32_t ticks;
};
TickReading readTickCounter();
int16_t keyWaiting();
uint8_t readKey();
void delayMs(uint16_t ms);

void clearTextScreen();
void printChar(char c);
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One 65536-byte block, or nullptr when the free memory does not hold another.
uint8_t* allocateBlock();

// The file services: read-only open, one read, close. A handle below 0 means the open failed.
int dosOpen(const char* name);
uint16_t dosRead(int handle, uint8_t* destination, uint16_t count);
void dosClose(int handle);
// The standard stream opened on a file of the current directory.
FILE* openDataFile(const char* name, const char* mode);
// Whether the name in the current directory is a directory (its attribute in the directory entry).
bool isDirectoryEntry(const char* name);

// Ends the program with the given exit status; open streams are flushed.
[[noreturn]] void exitProgram(int status);
