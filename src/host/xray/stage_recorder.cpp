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

void StageRecorder::loopPass() {
  shown_.loopPass();
  StageTiming& timing = stageTiming();
  timing.history.add(takeStageTimes());
  const bool wanted = timing.scriptWants || timing.viewWants;
  // Switched off, the times kept are of frames long gone: a view turned on again starts afresh.
  if (!wanted) timing.history.clear();
  state::stageClock.on = wanted;
}

}  // namespace host
