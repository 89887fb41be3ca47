// The emulated PC as a backend sees it: the Backend and Clock it is driven through,
// the screen it shows (the DAC, the text cells and cursor, video memory, the mode),
// the keyboard queue it fills and the 70 Hz refresh it paces to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/pc/pc_hardware.h"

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

// A backend wrapped around the one that shows the screen: every hook passed on to it, so
// that a wrapper overrides only the hooks it adds to.
class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend& shown) : shown_(shown) {}
  void loopPass() override { shown_.loopPass(); }
  void waitForKey() override { shown_.waitForKey(); }
  void retraceBegan() override { shown_.retraceBegan(); }
  void screenHeld() override { shown_.screenHeld(); }
  void textPrinted() override { shown_.textPrinted(); }
  void finish(int status) override { shown_.finish(status); }

 protected:
  Backend& shown_;
};

// The screen.
uint8_t videoMode();    // kTextMode or kGraphicsMode
// Text was printed in mode 13h: the text screen is shown over the picture until the next mode set.
bool textOverPicture();
const uint8_t* dac();   // 256 entries of red, green, blue, each 0..63
uint64_t dacVersion();  // changes whenever a DAC entry is written
const TextCell* textCells();  // kTextRows rows of kTextColumns cells
uint64_t textVersion();       // changes whenever a cell or the mode changes
int cursorRow();
int cursorColumn();
std::string textScreenLines();  // the 25 rows, trailing blanks removed, each ending in '\n'
// Off: the backend shows the text screen on the terminal itself, so printing is not echoed.
void setEchoToStandardOutput(bool echo);

// A backend's own failure (a recording or a screenshot that could not be written, a
// script's shot that could not be taken): a run that would end with status 0 ends with
// this one instead.
void setFailureStatus(int status);

// The keyboard queue.
void pushKey(uint8_t code);
size_t keysQueued();

// Time.
Clock& clock();
uint64_t refreshStartMicros(uint64_t refresh);  // start of the n-th 70 Hz refresh
uint64_t refreshAt(uint64_t micros);            // the refresh running at that time
void waitForNextRefresh();                      // pacing of one pass per refresh

}  // namespace machine
