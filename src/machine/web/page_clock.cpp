#include "machine/web/page_clock.h"

#include "machine/pc/clocks.h"
#include "machine/web/page_bridge.h"

namespace machine::web {
namespace {

constexpr double kSliceMillis = 10;  // how long the program may hold the thread before the browser gets it back
// A hidden tab gets no animation frames: a longer wait for one does not count on the
// frames clock, so that the program goes on where it was rather than running every
// missed pass at once.
constexpr uint64_t kLongestFrameMicros = 100000;
constexpr uint64_t kSpinMicros = 2000;  // a shorter wait on the real clock is not worth a timer
// The page's clock is a call into JavaScript, a few per cent of a frame at full speed:
// breathe reads it on every call while calls come further apart than kReadMillis / 2,
// and on every second, fourth... (at most every kMostCallsPerRead-th) while they come closer.
constexpr double kReadMillis = 1;
constexpr uint32_t kMostCallsPerRead = 16;

}  // namespace

PageClock::PageClock(PageTime kind, std::function<void(bool)> serve)
    : kind_(kind),
      serve_(std::move(serve)),
      startMillis_(pageMillis()),
      sliceStartMillis_(startMillis_),
      lastReadMillis_(startMillis_),
      ticksAtStart_(kind == PageTime::Virtual ? 0 : RealClock().ticksAtStart()) {}

uint64_t PageClock::pageMicros() const {
  const double elapsed = (pageMillis() - startMillis_) * 1000;
  return elapsed > 0 ? static_cast<uint64_t>(elapsed) - lostMicros_ : 0;
}

uint64_t PageClock::nowMicros() { return kind_ == PageTime::Real ? pageMicros() : virtual_; }

void PageClock::waitUntil(uint64_t micros) {
  switch (kind_) {
    case PageTime::Virtual:
      breathe();
      if (micros > virtual_) virtual_ = micros;
      return;
    case PageTime::Frames:
      while (pageMicros() < micros) awaitFrame();
      if (micros > virtual_) virtual_ = micros;
      breathe();
      return;
    case PageTime::Real:
      for (;;) {
        breathe();
        const uint64_t now = pageMicros();
        if (now >= micros) return;
        if (micros - now < kSpinMicros) continue;
        serve_(false);
        awaitMillis(double(micros - now - kSpinMicros / 2) / 1000);
        sliceStartMillis_ = pageMillis();
      }
  }
}

uint64_t PageClock::idleMicros() const {
  if (kind_ == PageTime::Real) return pageMicros();
  const uint64_t page = kind_ == PageTime::Frames ? pageMicros() : 0;
  return page > virtual_ ? page : virtual_;
}

void PageClock::followPage() {
  if (kind_ == PageTime::Frames) virtual_ = idleMicros();
}

void PageClock::idleUntilWoken(uint64_t until) {
  followPage();
  awaitWake(until);
  followPage();
}

void PageClock::pauseUntilWoken() {
  const uint64_t before = pageMicros();
  awaitWake(kNever);
  lostMicros_ += pageMicros() - before;
}

// The whole wait counts on the frames clock but for the time the tab was hidden, of which
// no more than a frame's longest counts, as for a frame's wait.
void PageClock::awaitWake(uint64_t until) {
  serve_(true);
  double millis = -1;
  if (until != kNever) {
    const uint64_t now = idleMicros();
    // A millisecond more, so that the clock has passed `until` when the page's timer ends the wait.
    millis = until > now ? double(until - now) / 1000 + 1 : 0;
  }
  const auto hiddenMicros = static_cast<uint64_t>(awaitPageEvent(millis) * 1000);
  if (hiddenMicros > kLongestFrameMicros) lostMicros_ += hiddenMicros - kLongestFrameMicros;
  sliceStartMillis_ = pageMillis();
}

void PageClock::awaitFrame() {
  serve_(true);
  const uint64_t before = pageMicros();
  awaitAnimationFrame();
  const uint64_t after = pageMicros();
  if (after - before > kLongestFrameMicros) lostMicros_ += after - before - kLongestFrameMicros;
  sliceStartMillis_ = pageMillis();
}

void PageClock::breathe() {
  if (++callsSinceRead_ < callsPerRead_) return;
  callsSinceRead_ = 0;
  const double now = pageMillis();
  const double sinceRead = now - lastReadMillis_;
  lastReadMillis_ = now;
  if (sinceRead < kReadMillis / 2 && callsPerRead_ < kMostCallsPerRead) callsPerRead_ *= 2;
  if (sinceRead > kReadMillis && callsPerRead_ > 1) callsPerRead_ /= 2;
  if (now - sliceStartMillis_ < kSliceMillis) return;
  yieldToBrowser();
}

void PageClock::yieldToBrowser() {
  serve_(false);
  awaitNextTask();
  sliceStartMillis_ = pageMillis();
}

}  // namespace machine::web
