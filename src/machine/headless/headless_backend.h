// No window: keys and screenshots come from a script, and time is virtual unless
// the run asks for the real clock.
#pragma once
#include <cstddef>
#include <vector>

#include "machine/machine.h"
#include "machine/script.h"

namespace machine {

class HeadlessBackend : public Backend {
 public:
  // paced: each pass of the frame loop takes one 70 Hz refresh of the clock.
  HeadlessBackend(std::vector<ScriptCommand> script, bool paced);

  // Runs the commands before the first `frames`, so that their keys wait from the start.
  void start();

  void loopPass() override;
  void waitForKey() override;

  uint64_t passes() const { return passes_; }

 private:
  void runUntilFrames();

  std::vector<ScriptCommand> script_;
  size_t next_ = 0;
  uint64_t passesToGo_ = 0;
  uint64_t passes_ = 0;
  bool paced_;
};

}  // namespace machine
