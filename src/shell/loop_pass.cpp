#include "shell/loop_pass.h"

#include "frame/frame.h"
#include "frame/rect_copy.h"
#include "platform/buffers.h"
#include "platform/pc.h"
#include "platform/stage_clock.h"

void drawLoopPass(DemoState& demo, const LoopSpeeds& speeds) {
  View& view = demo.view;
  if (view.rotateOn != 0) {
    view.angleX = advanceAngle(view.angleX, speeds.speedX);
    view.angleY = advanceAngle(view.angleY, speeds.speedY);
  }
  const FrameMark frame;
  renderFrame(view, demo.rects);
  const StageMark mark(Stage::Copies);
  copyRect(state::buffers.drawBuffer, videoMemory, demo.rects.blitRect);
}
