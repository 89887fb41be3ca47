// A view for the frame loop to start in, in place of the usual start: what its first
// frame shows (the style, the toggles, the distance, the angles) and the speeds it turns on.
#pragma once
#include "geometry/view.h"
#include "shell/controls.h"
#include "shell/demo_state.h"

struct StartView {
  View view;
  LoopSpeeds speeds = kStartSpeeds;

  // The usual start: rotating plastic at the start distance, the first frame one step
  // of the start speeds past the start angles.
  static StartView usual();
};

// After the usual start values and the plastic switch, before the fade-in: switches to
// the view's style as its key would (the palette is left to the fade-in) and sets the
// rest, the angles one step back when it rotates, so that the first pass of the frame
// loop draws exactly `start`. Returns whether it switched the style.
bool enterStartView(DemoState& demo, const StartView& start);
