// Keeps the stage times of every pass of the frame loop in the run's history while the
// X-ray wants them: a view is on, or the script writes X-rays. The stage clock is
// switched only here, after a pass, so every frame is timed whole or not at all.
#pragma once
#include "host/xray/stage_history.h"
#include "machine/pc/backend_interface.h"

namespace host {

// The run's history and who wants it.
struct StageTiming {
  StageHistory history;
  bool scriptWants = false, viewWants = false;
};
StageTiming& stageTiming();

class StageRecorder : public machine::ForwardingBackend {
 public:
  explicit StageRecorder(machine::Backend& shown);
  ~StageRecorder() override;
  void loopPass() override;
};

}  // namespace host
