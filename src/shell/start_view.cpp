#include "shell/start_view.h"

#include "shell/style_switch.h"

StartView StartView::usual() {
  StartView start;
  start.view.angleX = advanceAngle(start.view.angleX, start.speeds.speedX);
  start.view.angleY = advanceAngle(start.view.angleY, start.speeds.speedY);
  return start;
}

bool enterStartView(DemoState& demo, const StartView& start) {
  const bool switches = start.view.renderStyle != demo.view.renderStyle;
  if (switches) {
    if (start.view.renderStyle == Metal) selectMetal();
    if (start.view.renderStyle == PhongTexture) selectPhongTexture();
    if (start.view.renderStyle == PhongPlastic) selectPhongPlastic();
  }
  View& view = demo.view;
  view.rotateOn = start.view.rotateOn;
  view.bumpOn = start.view.bumpOn;
  view.fillOn = start.view.fillOn;
  view.viewDistance = start.view.viewDistance;
  demo.speeds = start.speeds;
  const bool turns = view.rotateOn != 0;
  view.angleX = turns ? advanceAngle(start.view.angleX, int16_t(-start.speeds.speedX)) : start.view.angleX;
  view.angleY = turns ? advanceAngle(start.view.angleY, int16_t(-start.speeds.speedY)) : start.view.angleY;
  return switches;
}
