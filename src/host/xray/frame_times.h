// How long the last frames took, as the host sees them: from the end of one keyboard
// poll of the frame loop to the start of the next, which is the demo drawing the frame
// and copying it to the screen (a pause, held inside the poll, is left out).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct TimeSpread {
  size_t count = 0;  // frames measured; mean, min and max are 0 without one
  uint64_t mean = 0, min = 0, max = 0;  // microseconds
};

class FrameTimes {
 public:
  static constexpr size_t kKept = 64;
  void add(uint64_t micros);
  TimeSpread spread() const;

 private:
  std::vector<uint64_t> times_;  // a ring of the last kKept
  size_t next_ = 0;
};

}  // namespace host
