#include "host/xray/stage_recorder.h"

namespace host {

StageTiming& stageTiming() {
  static StageTiming timing;
  return timing;
}

StageRecorder::StageRecorder(machine::Backend& shown) : ForwardingBackend(shown) {
  takeStageTimes();
  state::stageClock.on = stageTiming().scriptWants || stageTiming().viewWants;
}

StageRecorder::~StageRecorder() {
  state::stageClock.on = false;
  takeStageTimes();
  stageTiming() = StageTiming{};
}

// Called after each frame of the loop is drawn: its times are kept before the views below
// see the pass, and the clock is set for the next frame.
void StageRecorder::loopPass() {
  StageTiming& timing = stageTiming();
  timing.history.add(takeStageTimes());
  const bool wanted = timing.scriptWants || timing.viewWants;
  // Switched off, the times kept are of frames long gone: a view turned on again starts afresh.
  if (!wanted) timing.history.clear();
  state::stageClock.on = wanted;
  shown_.loopPass();
}

}  // namespace host
