// The emulated PC: VGA adapter (DAC, retrace bit, video memory, modes 3 and 13h),
// BIOS text console and tick counter, keyboard queue, delays, 64 KB memory blocks
// and file access. The demo reaches it only through display/platform.h; a backend
// decides how a person sees the screen and how keys and time come in.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace machine {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black
constexpr uint32_t kTicksPerDay = 1573040;   // the BIOS counter restarts at midnight
constexpr uint64_t kRetraceMicros = 64;      // two scanlines of vertical sync

struct TextCell {
  uint8_t character;
  uint8_t attribute;  // low nibble foreground, high nibble background
};

// Where time comes from. A virtual clock only moves when the machine moves it, so
// runs are repeatable; a real clock follows the host and sleeps.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t nowMicros() = 0;  // since the machine started
  virtual void waitUntil(uint64_t micros) = 0;
  virtual uint32_t ticksAtStart() = 0;  // the tick counter when the machine started
};

// How a person sees the machine and how keys come in.
class Backend {
 public:
  virtual ~Backend() = default;
  // The keyboard poll of one pass of the frame loop, after its frame reached the screen.
  virtual void loopPass() {}
  // The program waits for a key and none is queued: queue at least one (or end the program).
  virtual void waitForKey() = 0;
  // A vertical retrace has begun while the program watched the status register.
  virtual void retraceBegan() {}
  // The screen stays as it is for a while: a delay begins, or a video mode is about to be set.
  virtual void screenHeld() {}
  // A character was put on the text console (shown at once on a real screen).
  virtual void textPrinted() {}
  // The program ends with this status; the backend releases what it holds.
  virtual void finish(int /*status*/) {}
};

// Start-up: the clock and backend stay owned by the caller and must outlive the run.
void attach(Clock* clock, Backend* backend);
void setFreeMemoryKb(uint32_t kilobytes);
void setDataDirectory(const std::string& directory);
void reset();  // power-on state: text mode, blank screen, empty queue, full memory

// Ports and video.
void outPort(uint16_t port, uint8_t value);
uint8_t inPort(uint16_t port);
void setVideoMode(uint8_t mode);
uint8_t videoMode();
extern uint8_t videoRam[65536];
const uint8_t* dac();  // 256 entries of red, green, blue, each 0..63
uint64_t dacVersion();  // changes whenever a DAC entry is written

// Text console; everything printed also goes to standard output unless a backend
// shows the text screen on the terminal itself.
void setEchoToStandardOutput(bool echo);
void clearTextScreen();
void putChar(char c);
void putText(const char* text);
const TextCell* textCells();  // kTextRows rows of kTextColumns cells
uint64_t textVersion();
int cursorRow();
int cursorColumn();
std::string textScreenLines();  // the 25 rows, trailing blanks removed, each ending in '\n'

// Keyboard: codes 0..255; a key without a character arrives as 0 and then a second code.
void pushKey(uint8_t code);
bool keyWaiting();  // the frame loop's poll
uint8_t readKey();
size_t keysQueued();

// Time.
Clock& clock();
uint32_t readTicks();
void delayMs(uint32_t ms);
uint64_t refreshStartMicros(uint64_t refresh);  // start of the n-th 70 Hz refresh
uint64_t refreshAt(uint64_t micros);            // the refresh running at that time
void waitForNextRefresh();                      // pacing of one pass per refresh

// Memory: 64 KB blocks from the free conventional memory, cleared.
uint8_t* allocateBlock();

// Files of the demo's current directory.
std::string dataPath(const char* name);
int openRead(const char* name);
uint16_t read(int handle, uint8_t* destination, uint16_t count);
void close(int handle);
FILE* openStream(const char* name, const char* mode);

// Ends the run: the backend finishes, streams are flushed, the process exits.
[[noreturn]] void exitProgram(int status);
// The same at the normal end of the program, without leaving the process.
void finish(int status);

}  // namespace machine
