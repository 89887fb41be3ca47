#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "machine/pc/backend_interface.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

namespace {

class CountingBackend : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey('k'); }
  void retraceBegan() override { ++retraces; }
  int retraces = 0;
};

class MachineTest : public testing::Test {
 protected:
  void SetUp() override {
    machine::attach(&clock, &backend);
    machine::reset();
  }
  void TearDown() override { machine::attach(nullptr, nullptr); }
  machine::VirtualClock clock;
  CountingBackend backend;
};

bool retraceBit() { return machine::inPort(0x3DA) & 0x08; }

}  // namespace

TEST_F(MachineTest, DacIndexAdvancesAfterEveryThirdWrite) {
  machine::outPort(0x3C8, 254);
  for (uint8_t v : std::initializer_list<uint8_t>{1, 2, 3, 4, 5, 6, 7, 0xFF}) machine::outPort(0x3C9, v);
  const uint8_t* dac = machine::dac();
  EXPECT_EQ(dac[254 * 3 + 0], 1);
  EXPECT_EQ(dac[254 * 3 + 2], 3);
  EXPECT_EQ(dac[255 * 3 + 0], 4);
  EXPECT_EQ(dac[255 * 3 + 2], 6);
  // The index wraps from 255 to 0, and only the low 6 bits of a value are kept.
  EXPECT_EQ(dac[0], 7);
  EXPECT_EQ(dac[1], 0x3F);
}

TEST_F(MachineTest, TextModeLoadsTheTextColoursAndGraphicsModeClearsVideoMemory) {
  machine::videoRam[123] = 9;
  machine::setVideoMode(0x13);
  EXPECT_EQ(machine::videoMode(), 0x13);
  EXPECT_EQ(machine::videoRam[123], 0);
  machine::outPort(0x3C8, 7);
  for (int i = 0; i < 3; ++i) machine::outPort(0x3C9, 0);
  machine::setVideoMode(0x03);
  const uint8_t* dac = machine::dac();
  EXPECT_EQ(dac[7 * 3], 42);   // light grey text is visible again
  EXPECT_EQ(dac[15 * 3], 63);  // white
  EXPECT_EQ(dac[16 * 3], 0);
}

TEST_F(MachineTest, RetraceBitRisesOncePerRefreshAndTimeFollowsIt) {
  // The machine starts at the beginning of a retrace.
  EXPECT_TRUE(retraceBit());
  EXPECT_FALSE(retraceBit());
  EXPECT_TRUE(retraceBit());
  EXPECT_EQ(clock.nowMicros(), machine::refreshStartMicros(1) + machine::kRetraceMicros);
  EXPECT_EQ(backend.retraces, 2);
  // 70 refreshes take one second.
  EXPECT_EQ(machine::refreshStartMicros(70), 1000000u);
  EXPECT_EQ(machine::refreshAt(1000000), 70u);
  EXPECT_EQ(machine::refreshAt(999999), 69u);
}

TEST_F(MachineTest, TicksFollowTheClockAndEveryMidnightIsCounted) {
  const machine::TickCount atStart = machine::readTickCount();
  EXPECT_EQ(atStart.ticks, 0u);
  EXPECT_EQ(atStart.midnights, 0u);
  struct Case {
    uint32_t startTicks;
    uint64_t waitSeconds;
    uint32_t midnights, ticks;
  };
  // 10 s is 182 whole ticks of 1193182 / 65536 Hz; a day of the counter (1573040 ticks)
  // is a little shorter than 86400 s, so whole days of waiting leave a few ticks over.
  for (const Case& c : {Case{0, 10, 0, 182},
                        Case{machine::kTicksPerDay - 5, 1, 1, 13},
                        Case{machine::kTicksPerDay - 5, 3 * 86400 + 10, 4, 185},
                        Case{0, 40 * 86400, 40, 107}}) {
    machine::VirtualClock runClock(c.startTicks);
    machine::attach(&runClock, &backend);
    runClock.waitUntil(c.waitSeconds * 1'000'000);
    const machine::TickCount now = machine::readTickCount();
    EXPECT_EQ(now.midnights, c.midnights) << c.startTicks << " + " << c.waitSeconds << " s";
    EXPECT_EQ(now.ticks, c.ticks) << c.startTicks << " + " << c.waitSeconds << " s";
  }
}

TEST_F(MachineTest, DelayAdvancesTheClock) {
  machine::delayMs(500);
  EXPECT_EQ(clock.nowMicros(), 500000u);
}

TEST_F(MachineTest, KeysComeOutInOrderAndAWaitAsksTheBackend) {
  machine::pushKey(0);
  machine::pushKey(72);
  EXPECT_TRUE(machine::keyWaiting());
  EXPECT_EQ(machine::readKey(), 0);
  EXPECT_EQ(machine::readKey(), 72);
  EXPECT_FALSE(machine::keyWaiting());
  EXPECT_EQ(machine::readKey(), 'k');
}

TEST_F(MachineTest, TextConsoleWrapsAndScrolls) {
  machine::clearTextScreen();
  for (int i = 0; i < 25; ++i) machine::putText(("line " + std::to_string(i) + "\n").c_str());
  const std::string lines = machine::textScreenLines();
  EXPECT_EQ(lines.substr(0, 7), "line 1\n");
  EXPECT_EQ(machine::cursorRow(), 24);
  EXPECT_EQ(machine::cursorColumn(), 0);
  machine::clearTextScreen();
  machine::putText(std::string(81, 'x').c_str());
  EXPECT_EQ(machine::cursorRow(), 1);
  EXPECT_EQ(machine::cursorColumn(), 1);
}

TEST_F(MachineTest, MemoryBlocksComeFromTheFreeMemoryCleared) {
  machine::setFreeMemoryKb(130);
  uint8_t* first = machine::allocateBlock();
  uint8_t* second = machine::allocateBlock();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(second[65535], 0);
  EXPECT_EQ(machine::allocateBlock(), nullptr);
  // The next run (after a dropped file) gets the same blocks again, cleared, not new memory.
  first[0] = 7;
  second[65535] = 9;
  machine::reset();
  machine::setFreeMemoryKb(130);
  EXPECT_EQ(machine::allocateBlock(), first);
  EXPECT_EQ(machine::allocateBlock(), second);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(second[65535], 0);
}
