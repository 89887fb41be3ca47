#include "shell/demo_state.h"

DemoState state::demo;

void DemoState::setStartValues() {
  setStartView();
  speeds = kStartSpeeds;
  rects = FrameRects{};
}

void DemoState::setStartView() {
  const RenderStyle style = view.renderStyle;
  view = View{};
  view.renderStyle = style;
}
