// The keyboard queue, the tick counter, delays and the 64 KB memory blocks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/pc/clocks.h"
#include "machine/pc/state.h"

namespace machine {

void pushKey(uint8_t code) { detail::state().keys.push_back(code); }

bool keyWaiting() {
  auto& s = detail::state();
  std::fflush(stdout);
  s.backend->loopPass();
  return !s.keys.empty();
}

uint8_t readKey() {
  auto& s = detail::state();
  std::fflush(stdout);
  while (s.keys.empty()) s.backend->waitForKey();
  const uint8_t code = s.keys.front();
  s.keys.pop_front();
  return code;
}

size_t keysQueued() { return detail::state().keys.size(); }

TickCount readTickCount() {
  Clock& c = clock();
  const uint64_t sinceTheMidnightBeforeStart = c.ticksAtStart() + ticksIn(c.nowMicros());
  return {static_cast<uint32_t>(sinceTheMidnightBeforeStart / kTicksPerDay),
          static_cast<uint32_t>(sinceTheMidnightBeforeStart % kTicksPerDay)};
}

void delayMs(uint32_t ms) {
  Clock& c = clock();
  std::fflush(stdout);
  detail::state().backend->screenHeld();
  c.waitUntil(c.nowMicros() + uint64_t(ms) * 1000);
}

uint8_t* allocateBlock() {
  auto& s = detail::state();
  constexpr uint64_t kBlock = 65536;
  if (s.freeBytes < kBlock) return nullptr;
  s.freeBytes -= kBlock;
  // Cleared so that a byte no loader writes is the same on every run; never released while
  // the program runs, and handed out again by the next run.
  if (s.blocksInUse == s.blocks.size()) s.blocks.emplace_back(new uint8_t[kBlock]);
  uint8_t* block = s.blocks[s.blocksInUse++].get();
  std::memset(block, 0, kBlock);
  return block;
}

}  // namespace machine
