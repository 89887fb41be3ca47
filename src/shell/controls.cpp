#include "shell/controls.h"

#include "frame/palette.h"
#include "shell/style_switch.h"
#include "shell/demo_state.h"

namespace {

int16_t toggled(int16_t flag) { return flag == 0 ? 1 : 0; }

int16_t clamped(int value, int low, int high) {
  return static_cast<int16_t>(value < low ? low : value > high ? high : value);
}

// A style key: the switch runs only when the style is not already on, then shows its palette.
void selectStyleUnlessShown(RenderStyle style, void (*select)()) {
  if (state::demo.view.renderStyle == style) return;
  select();
  uploadPaletteFull(*state::demo.currentPalette);
}

}  // namespace

int16_t advanceAngle(int16_t angle, int16_t speed) {
  int value = angle + speed;
  if (value >= 512) value -= 512;
  if (value < 0) value += 512;
  return static_cast<int16_t>(value);
}

bool handleKey(uint8_t code, LoopSpeeds& speeds) {
  View& view = state::demo.view;
  switch (code) {
    case 27:   // Esc
    case 'q':
      return true;
    case ' ':
      view.rotateOn = toggled(view.rotateOn);
      break;
    case 'a':
      view.viewDistance = clamped(view.viewDistance + kDistanceStep, kMinDistance, kMaxDistance);
      break;
    case 'z':
      view.viewDistance = clamped(view.viewDistance - kDistanceStep, kMinDistance, kMaxDistance);
      break;
    case 'd':
      speeds.speedX = clamped(speeds.speedX + 1, -kMaxSpeed, kMaxSpeed);
      break;
    case 'f':
      speeds.speedX = clamped(speeds.speedX - 1, -kMaxSpeed, kMaxSpeed);
      break;
    case 'c':
      speeds.speedY = clamped(speeds.speedY + 1, -kMaxSpeed, kMaxSpeed);
      break;
    case 'v':
      speeds.speedY = clamped(speeds.speedY - 1, -kMaxSpeed, kMaxSpeed);
      break;
    case 'b':
      view.bumpOn = toggled(view.bumpOn);
      break;
    case 's':
      view.fillOn = toggled(view.fillOn);
      break;
    case 'p':
      selectStyleUnlessShown(PhongPlastic, selectPhongPlastic);
      break;
    case 'm':
    case 'r':  // the help names r for metal, so r selects it as well as m
      selectStyleUnlessShown(Metal, selectMetal);
      break;
    case 't':
      selectStyleUnlessShown(PhongTexture, selectPhongTexture);
      break;
    default:
      break;
  }
  return false;
}
