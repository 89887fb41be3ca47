#include "shell/initialise.h"

#include <gtest/gtest.h>

#include "assets/object.h"
#include "geometry/bins.h"
#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"
#include "machine/pc/backend_interface.h"
#include "platform/buffers.h"
#include "support/demo_fixture.h"

namespace {

class KeyAlwaysThere : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
};

TEST(Initialise, EmptiesTheDepthBinsAndFillsEveryBuffer) {
  machine::VirtualClock clock;
  KeyAlwaysThere backend;
  machine::attach(&clock, &backend);
  machine::reset();
  machine::setDataDirectory(defaultAssetDir());
  state::buffers.reset();
  for (int16_t& count : state::bins.binCounts) count = 77;

  initialise();

  for (int16_t count : state::bins.binCounts) EXPECT_EQ(count, 0);
  const Buffers& b = state::buffers;
  for (const uint8_t* buffer : {b.drawBuffer, b.backgroundBuffer, b.bumpMap, b.envMap, b.binBuffer, b.textureMap})
    EXPECT_NE(buffer, nullptr);
  EXPECT_GT(state::object.vertexCount, 0);
  EXPECT_EQ(machine::videoMode(), 0x13);
  machine::attach(nullptr, nullptr);
}

}  // namespace
