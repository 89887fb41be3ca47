// What the X-ray's panels ask of the page beyond a view's picture (web/xray-panel.js
// answers): the inputs of their buttons and of a click on the screen, and the numbers
// behind the magnifier and the slow motion for the page's readouts.
#pragma once

namespace host::page {

// A panel's input, in the order the page queued them; the kinds are the page's too.
enum class PanelInputKind {
  Pick = 1,      // a: x, b: y of the screen pixel clicked
  PreviousFace,  // the magnifier: the face before in drawing order
  NextFace,
  NextSpan,      // the magnifier: the next span singled out, after the last none
  SlowStart,     // the slow motion from the start, on the frame shown now
  SlowHold,      // held, or going on
  SlowStep,      // a: faces on (or back), held
  SlowTo,        // a: faces shown, held
  SlowSpeed,     // a: faces a second
};
struct PanelInput {
  PanelInputKind kind{};
  int a = 0, b = 0;
};

// The next input the page queued; false when none waits.
bool takePanelInput(PanelInput& input);

// The numbers behind the picture of panel (its name) just made, as JSON text.
void showPanelState(const char* panel, const char* json);

}  // namespace host::page
