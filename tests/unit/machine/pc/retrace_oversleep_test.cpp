// A real clock wakes late from its sleeps; the retrace bit must still be seen.
#include <gtest/gtest.h>

#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

namespace {

// Wakes every wait this many microseconds late, more than the 64 us of the retrace pulse.
class LateClock : public machine::Clock {
 public:
  explicit LateClock(uint64_t lateness) : lateness_(lateness) {}
  uint64_t nowMicros() override { return now_; }
  void waitUntil(uint64_t micros) override {
    if (micros > now_) now_ = micros + lateness_;
  }
  uint32_t ticksAtStart() override { return 0; }

 private:
  uint64_t now_ = 5000;  // in the middle of the first refresh
  uint64_t lateness_;
};

class Retraces : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
  void retraceBegan() override { ++count; }
  int count = 0;
};

bool retraceBit() { return machine::inPort(0x3DA) & 0x08; }

// waitRetrace: until the bit is 0, then until it is 1 (here within a few reads).
bool waitRetrace() {
  int reads = 0;
  while (retraceBit())
    if (++reads > 10) return false;
  while (!retraceBit())
    if (++reads > 10) return false;
  return true;
}

}  // namespace

TEST(RetraceOnALateClock, EveryRetraceIsSeenOnce) {
  LateClock clock(150);
  Retraces backend;
  machine::attach(&clock, &backend);
  machine::reset();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(waitRetrace()) << "retrace " << i << " was missed";
  // Ten waits end in the ten retraces after the start, each seen as it began.
  EXPECT_EQ(backend.count, 10);
  EXPECT_EQ(machine::refreshAt(clock.nowMicros()), 10u);
  machine::attach(nullptr, nullptr);
}

TEST(RetraceOnALateClock, AProgramThatLooksAgainMuchLaterSeesNoStaleRetrace) {
  LateClock clock(150);
  Retraces backend;
  machine::attach(&clock, &backend);
  machine::reset();
  EXPECT_FALSE(retraceBit());  // mid-refresh; the clock goes to the next retrace and wakes late
  clock.waitUntil(machine::refreshStartMicros(3) + 5000);  // the program does other work meanwhile
  EXPECT_FALSE(retraceBit());
  machine::attach(nullptr, nullptr);
}
