// The VGA adapter: DAC ports, the input status register, video memory and the BIOS mode set.
#include <cstdio>
#include <cstring>

#include "machine/pc/state.h"

namespace machine {

uint8_t videoRam[65536];

namespace {
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

uint8_t readInputStatus() {
  auto& s = detail::state();
  const uint64_t now = s.clock->nowMicros();
  const uint64_t refresh = refreshAt(now);
  const uint64_t start = refreshStartMicros(refresh);
  // On a real clock the host sleeps to the start of the retrace and may wake after its
  // 64 us have passed; a program polling the register all that time would have seen it.
  const bool overslept = refresh == s.awaitedRetrace;
  const bool inRetrace = now - start < kRetraceMicros || overslept;
  s.awaitedRetrace = inRetrace ? UINT64_MAX : refresh + 1;
  if (inRetrace && s.lastRetraceSeen != refresh) {
    s.lastRetraceSeen = refresh;
    s.backend->retraceBegan();
  }
  // A program polling this register sees nothing new before the next edge of the
  // retrace signal, so the clock goes there now: virtual time jumps, real time sleeps.
  s.clock->waitUntil(inRetrace ? start + kRetraceMicros : refreshStartMicros(refresh + 1));
  return inRetrace ? kVerticalRetrace : 0;
}
}  // namespace

namespace detail {
void loadTextColours() {
  auto& s = state();
  std::memset(s.dac, 0, sizeof s.dac);
  std::memcpy(s.dac, kTextColours, sizeof kTextColours);
  ++s.dacVersion;
}
}  // namespace detail

// 70 refreshes per second: refresh n starts at n * 1000000 / 70 microseconds.
uint64_t refreshStartMicros(uint64_t refresh) { return refresh * 100000 / 7 + (refresh * 100000 % 7 ? 1 : 0); }

uint64_t refreshAt(uint64_t micros) {
  uint64_t refresh = micros * 7 / 100000;
  while (refreshStartMicros(refresh + 1) <= micros) ++refresh;
  while (refresh > 0 && refreshStartMicros(refresh) > micros) --refresh;
  return refresh;
}

void waitForNextRefresh() {
  Clock& c = clock();
  c.waitUntil(refreshStartMicros(refreshAt(c.nowMicros()) + 1));
}

void outPort(uint16_t port, uint8_t value) {
  auto& s = detail::state();
  if (port == kDacWriteIndex) {
    s.dacWriteIndex = value;
    s.dacComponent = 0;
  } else if (port == kDacData) {
    s.dac[s.dacWriteIndex][s.dacComponent] = value & 0x3F;
    ++s.dacVersion;
    if (++s.dacComponent == 3) {
      s.dacComponent = 0;
      ++s.dacWriteIndex;
    }
  }
}

uint8_t inPort(uint16_t port) {
  if (port == kInputStatus) return readInputStatus();
  return 0xFF;
}

void setVideoMode(uint8_t mode) {
  auto& s = detail::state();
  std::fflush(stdout);
  s.backend->screenHeld();
  s.mode = mode;
  s.textOverPicture = false;
  if (mode == kGraphicsMode) {
    std::memset(videoRam, 0, sizeof videoRam);
    // A mode set clears the screen and homes the cursor; text printed in mode 13h starts there.
    detail::blankText();
  } else {
    s.mode = kTextMode;
    detail::blankText();
    detail::loadTextColours();
  }
  ++s.textVersion;
}

uint8_t videoMode() { return detail::state().mode; }
bool textOverPicture() { return detail::state().textOverPicture; }
const uint8_t* dac() { return &detail::state().dac[0][0]; }
uint64_t dacVersion() { return detail::state().dacVersion; }

}  // namespace machine
