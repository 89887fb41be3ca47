// The drawing half of one pass of the frame loop, before its keyboard poll.
#pragma once
#include "shell/controls.h"
#include "shell/demo_state.h"

// Turns the object by the speeds if rotation is on, renders the frame and copies
// the changed rectangle to the screen.
void drawLoopPass(DemoState& demo, const LoopSpeeds& speeds);
