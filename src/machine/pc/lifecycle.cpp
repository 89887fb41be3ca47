// Attaching a clock and a backend, the power-on state and the end of a run.
#include <cstdio>
#include <cstdlib>

#include "machine/pc/clocks.h"
#include "machine/pc/state.h"

namespace machine {
namespace {

// Without a backend the machine still answers: a waiting program gets a space.
class QuietBackend : public Backend {
 public:
  void waitForKey() override { pushKey(' '); }
};

VirtualClock defaultClock;
QuietBackend defaultBackend;

}  // namespace

namespace detail {
State& state() {
  static State s = [] {
    State fresh;
    fresh.clock = &defaultClock;
    fresh.backend = &defaultBackend;
    return fresh;
  }();
  return s;
}
}  // namespace detail

void attach(Clock* clock, Backend* backend) {
  auto& s = detail::state();
  s.clock = clock ? clock : &defaultClock;
  s.backend = backend ? backend : &defaultBackend;
}

void setFreeMemoryKb(uint32_t kilobytes) { detail::state().freeBytes = uint64_t(kilobytes) * 1024; }

void setDataDirectory(const std::string& directory) { detail::state().dataDirectory = directory; }

void reset() {
  auto& s = detail::state();
  s.keys.clear();
  s.failureStatus = 0;
  s.blocksInUse = 0;
  s.lastRetraceSeen = UINT64_MAX;
  s.awaitedRetrace = UINT64_MAX;
  setVideoMode(kTextMode);
}

Clock& clock() { return *detail::state().clock; }

void setFailureStatus(int status) {
  auto& s = detail::state();
  if (s.failureStatus == 0) s.failureStatus = status;
}

void endOpenLine() {
  auto& s = detail::state();
  if (s.lineOpen) std::fputc('\n', stdout);
  s.lineOpen = false;
  std::fflush(stdout);
}

int finish(int status) {
  endOpenLine();  // a shell's prompt after the program starts on a line of its own
  detail::state().backend->finish(status);
  std::fflush(stdout);
  return status != 0 ? status : detail::state().failureStatus;
}

void exitProgram(int status) { std::exit(finish(status)); }

}  // namespace machine
