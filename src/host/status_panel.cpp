#include "host/status_panel.h"

#include <cstdio>

#include "machine/backend/seen_screen.h"
#include "shell/demo_state.h"

namespace host {
namespace {

constexpr uint64_t kRateMicros = 1000000;  // the frame rate is counted over each second

// One pass moves an angle by the speed, wrapped into 0..511.
int angleStep(int16_t from, int16_t to) {
  int step = (to - from) % 512;
  if (step > 256) step -= 512;
  if (step < -256) step += 512;
  return step;
}

std::string format(const char* pattern, auto... values) {
  char line[96];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

}  // namespace

std::vector<std::string> statusLines(int style, bool bump, bool filled, int distance, bool rotating,
                                     bool speedsKnown, int speedX, int speedY, double rate) {
  static const char* const kStyles[] = {"phong plastic", "metal", "phong texture"};
  std::vector<std::string> lines;
  lines.push_back(format("style %s, bump mapping %s, %s", style >= 0 && style < 3 ? kStyles[style] : "?",
                         bump ? "on" : "off", filled ? "filled polygons" : "vertex dots"));
  // The speeds are seen only while the object turns: when stopped, the last ones seen.
  std::string rotation = speedsKnown ? format("rotation speed x %d, y %d", speedX, speedY) : std::string("rotation");
  if (!rotating) rotation += " (stopped)";
  lines.push_back(format("distance %d, %s", distance, rotation.c_str()));
  lines.push_back(rate < 0 ? std::string("frame rate: measuring") : format("frame rate %.1f per second", rate));
  return lines;
}

StatusPanel::StatusPanel(machine::Backend& shown, PanelPlace place) : ForwardingBackend(shown) {
  std::vector<std::string> keys{
      "a z   distance farther / nearer",
      "d f   x rotation speed up / down",
      "c v   y rotation speed up / down",
      "space stop / resume the rotation",
      "p m t phong plastic, metal, phong texture",
      "b s   bump mapping, filled / dots",
      "q Esc quit",
      "F1    this panel on / off",
      place == PanelPlace::Window ? "F9    pause / resume (or Pause)" : "F9    pause / resume",
      "F10   one pass while paused",
  };
  if (place == PanelPlace::Window) keys.push_back("F11   fullscreen, F12 screenshot");
  if (place == PanelPlace::Terminal) keys.push_back("F2    X-ray: depth, rectangles, timing, off");
  if (place == PanelPlace::Window) {
    keys.push_back("F2    X-ray: the next view (timing last), off");
    keys.push_back("F3    slow motion: the frame face by face");
    keys.push_back("F4 F5 slow motion slower / faster");
    keys.push_back("F6    hold / go on; the magnifier's next span");
    keys.push_back("F7 F8 previous / next face; click: the face");
  }
  if (place == PanelPlace::Page) keys.push_back("F1, F9 and F10 are buttons too");
  machine::setHostPanelKeys(std::move(keys));
}

void StatusPanel::measure() {
  const View& view = state::demo.view;
  if (seenPass_ && view.rotateOn) {
    speedX_ = angleStep(angleX_, view.angleX);
    speedY_ = angleStep(angleY_, view.angleY);
    speedsKnown_ = true;
  }
  seenPass_ = true;
  angleX_ = view.angleX;
  angleY_ = view.angleY;
  const uint64_t now = machine::clock().nowMicros();
  if (passesSince_ == 0) rateFrom_ = now;
  ++passesSince_;
  if (now - rateFrom_ >= kRateMicros) {
    rate_ = double(passesSince_ - 1) * 1e6 / double(now - rateFrom_);
    rateFrom_ = now;
    passesSince_ = 1;
  }
  std::vector<std::string> lines = statusLines(int(view.renderStyle), view.bumpOn != 0, view.fillOn != 0,
                                               view.viewDistance, view.rotateOn != 0, speedsKnown_, speedX_, speedY_,
                                               rate_);
  if (look_) lines.push_back(std::string("look ") + machine::lookName(*look_) + " (--look sharp, crt or square)");
  machine::setHostPanelStatus(std::move(lines));
}

void StatusPanel::loopPass() {
  measure();
  shown_.loopPass();
}

}  // namespace host
