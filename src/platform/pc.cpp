// The demo's door to the PC: the one file of the demo that sees the emulated machine.
#include "platform/pc.h"

#include <cstdarg>
#include <cstdio>

#include "machine/pc/program_services.h"

uint8_t* const videoMemory = machine::videoRam;

void outPort(uint16_t port, uint8_t value) { machine::outPort(port, value); }
uint8_t inPort(uint16_t port) { return machine::inPort(port); }
void setVideoMode(uint8_t mode) { machine::setVideoMode(mode); }

TickReading readTickCounter() {
  const machine::TickCount count = machine::readTickCount();
  return {count.midnights, count.ticks};
}
int16_t keyWaiting() { return machine::keyWaiting() ? 1 : 0; }
uint8_t readKey() { return machine::readKey(); }
void delayMs(uint16_t ms) { machine::delayMs(ms); }

void clearTextScreen() { machine::clearTextScreen(); }

void printChar(char c) {
  machine::putChar(c);
  std::fflush(stdout);
}

void consolePrintf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  machine::putText(text);
}

uint8_t* allocateBlock() { return machine::allocateBlock(); }

int dosOpen(const char* name) { return machine::openRead(name); }
uint16_t dosRead(int handle, uint8_t* destination, uint16_t count) { return machine::read(handle, destination, count); }
void dosClose(int handle) { machine::close(handle); }
FILE* openDataFile(const char* name, const char* mode) { return machine::openStream(name, mode); }
bool isDirectoryEntry(const char* name) { return machine::isDirectory(name); }

void exitProgram(int status) { machine::exitProgram(status); }
