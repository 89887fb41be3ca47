// Which pictures the window shows, and when, by the display's refresh times.
//
// The display refreshes on a grid of its interval. In the paced frame loop a new
// picture is ready every 1/70 s, and each refresh should show the last picture made
// before it: the picture of a pass goes to the display only when the display's next
// refresh comes before the next pass's picture is ready. So on a 60 Hz display six of
// every seven passes are shown, each for one refresh, and on a 144 Hz display every
// pass is shown, for two refreshes or now and then three: no judder beyond what the two
// rates must have. Outside the frame loop (text screens, fades, held pictures) a
// picture goes at most once per refresh.
//
// When presenting waits for the display's refresh (vsync), the moment the wait ends is
// a refresh, and the grid takes its phase from it; without vsync the grid keeps the
// phase of its first picture.
#pragma once
#include <cstdint>

namespace machine::window {

class PresentSchedule {
 public:
  explicit PresentSchedule(uint64_t intervalMicros) : interval_(intervalMicros) {}

  void setInterval(uint64_t intervalMicros);
  uint64_t intervalMicros() const { return interval_; }

  // Outside the frame loop: whether a picture may go now, a little before the next
  // refresh no picture has taken yet, and when one may next.
  bool due(uint64_t nowMicros) const { return nowMicros + kLeadMicros >= next_; }
  uint64_t nextMicros() const { return next_ > kLeadMicros ? next_ - kLeadMicros : 0; }
  static constexpr uint64_t kLeadMicros = 2000;

  // In the frame loop: whether the picture just drawn is the one the coming refresh
  // shows, that is, whether the next free refresh comes before the next picture can
  // be ready for it, at nextPictureMicros. A refresh up to kLateMicros after that time
  // still takes this picture: a present that waits for it may hold the next pass back
  // that long, and the next picture might not reach it.
  bool showsPicture(uint64_t nowMicros, uint64_t nextPictureMicros) const;
  static constexpr uint64_t kLateMicros = 2000;

  // The first refresh of the grid at or after this time.
  uint64_t refreshAtOrAfter(uint64_t micros) const;

  // A picture was handed to the display at startMicros and the call came back at
  // endMicros. waitedForRefresh: the call waits for the refresh (vsync), so it came
  // back at one.
  void presented(uint64_t startMicros, uint64_t endMicros, bool waitedForRefresh);

 private:
  uint64_t interval_;
  uint64_t phase_ = 0;        // refreshes fall on phase_ + k * interval_
  bool phaseKnown_ = false;   // before the first picture, the grid has no phase
  uint64_t next_ = 0;         // the first refresh no picture has taken
};

// The interval of a display's refresh rate in Hz; 60 Hz when the display does not say.
uint64_t refreshIntervalMicros(int refreshRateHz);

}  // namespace machine::window
