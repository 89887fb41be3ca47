#include "shell/demo_state.h"

DemoState state::demo;

void DemoState::setStartValues() {
  const RenderStyle style = view.renderStyle;
  view = View{};
  view.renderStyle = style;
  rects = FrameRects{};
}
