#include "host/xray/xray_show.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "host/xray/face_replay.h"
#include "host/xray/magnifier.h"
#include "host/xray/stage_recorder.h"
#include "host/xray/terminal_views.h"
#include "host/xray/xray_views.h"
#include "shell/demo_state.h"

namespace host {
namespace {

uint64_t nowMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The timing view's rows in the terminal: the whole frame as the host sees it, then each
// stage of the last frames the stage clock timed (rounded to whole microseconds).
std::vector<TimingRow> timingRows(const TimeSpread& wholeFrame, const StageHistory& history) {
  std::vector<TimingRow> rows{{"whole frame", wholeFrame}};
  const int first = std::max(0, history.size() - kMeanFrames);
  for (int s = 0; s < kStageCount; ++s) {
    TimeSpread spread;
    double sum = 0, least = 0, most = 0;
    for (int i = first; i < history.size(); ++i) {
      const double us = history.at(i).micros[size_t(s)];
      sum += us, least = i == first ? us : std::min(least, us), most = std::max(most, us);
    }
    spread.count = size_t(history.size() - first);
    if (spread.count > 0) {
      spread.mean = uint64_t(sum / double(spread.count) + 0.5);
      spread.min = uint64_t(least + 0.5);
      spread.max = uint64_t(most + 0.5);
    }
    rows.push_back({std::string("  ") + stageName(Stage(s)), spread});
  }
  return rows;
}

}  // namespace

XrayShow::XrayShow(machine::Backend& shown, XrayPlace place) : ForwardingBackend(shown), place_(place) {
  machine::hostView().remake = [this] { update(); };
}

XrayShow::~XrayShow() {
  machine::HostView& view = machine::hostView();
  view.remake = nullptr;
  view.animating = false;
  view.events.clear();
  machine::clearHostView();
}

int XrayShow::viewCount() const {
  return place_ == XrayPlace::Terminal ? int(std::size(kTerminalXrayViews)) : int(std::size(kXrayViews));
}

void XrayShow::loopPass() {
  if (passEnded_ != 0) frameTimes_.add(nowMicros() - passEnded_);
  ++frames_;
  // The view of the frame just drawn, before the backend shows it (and holds it, paused);
  // a pass ran while the slow motion was on (a step): it starts again on the new frame.
  update();
  shown_.loopPass();
  // Keys taken in the backend's poll.
  if (machine::hostView().remakeWanted()) update();
  passEnded_ = nowMicros();
}

void XrayShow::takeEvent(const machine::ViewEvent& event, const FrameXray& x) {
  using machine::ViewInput;
  const uint64_t now = nowMicros();
  if (slow_.on()) {
    switch (event.input) {
      case ViewInput::Slower: slow_.slower(); return;
      case ViewInput::Faster: slow_.faster(); return;
      case ViewInput::HoldOrNextSpan: slow_.hold(now); return;
      case ViewInput::PreviousFace: slow_.step(-1); return;
      case ViewInput::NextFace: slow_.step(1); return;
      case ViewInput::Pick: break;  // for the magnifier once the slow motion ends
    }
  }
  switch (event.input) {
    case ViewInput::Slower: slow_.slower(); break;
    case ViewInput::Faster: slow_.faster(); break;
    case ViewInput::HoldOrNextSpan:
      if (magnifier_ && face_) {
        const int spans = spanCount(x, state::demo.view, *face_);
        span_ = span_ + 1 < spans ? span_ + 1 : -1;
      }
      break;
    case ViewInput::PreviousFace:
    case ViewInput::NextFace:
      face_ = faceInOrder(x, magnifier_ ? face_ : std::nullopt, event.input == ViewInput::NextFace ? 1 : -1);
      magnifier_ = true, span_ = -1;
      break;
    case ViewInput::Pick:
      face_ = faceAt(x, drawingOrder(x), event.x, event.y, state::demo.view.bumpOn != 0);
      magnifier_ = true, span_ = -1;
      break;
  }
}

void XrayShow::update() {
  machine::HostView& shownView = machine::hostView();
  const int presses = shownView.nextViewPresses;
  shownView.nextViewPresses = 0;
  const bool slowChanged = shownView.slowMotionChanged;
  shownView.slowMotionChanged = false;
  if (presses == 0 && view_ < 0 && !magnifier_ && !slowChanged && !slow_.on() && shownView.events.empty()) return;

  const uint64_t now = nowMicros();
  if (slowChanged) {
    if (shownView.slowMotion) slow_.start(state::demo.view, now), slowFrame_ = frames_;
    else slow_.stop();
  }
  if (slow_.on() && slowFrame_ != frames_) slow_.start(state::demo.view, now), slowFrame_ = frames_;

  std::optional<FrameXray> x;
  auto frame = [&]() -> const FrameXray& {
    if (!x) {
      x = gatherFrameXray(state::demo.view, state::demo.rects);
      x->stages = stageTiming().history;
    }
    return *x;
  };
  std::vector<machine::ViewEvent> events = std::move(shownView.events);
  shownView.events.clear();
  for (const machine::ViewEvent& event : events) takeEvent(event, frame());

  if (presses > 0) {
    const int views = viewCount();
    // F2 takes the magnifier away and goes on with the views from where they were.
    const int steps = magnifier_ ? presses - 1 : presses;
    magnifier_ = false;
    if (steps > 0) view_ = (view_ + 1 + steps) % (views + 1) - 1;
  }
  stageTiming().viewWants = view_ >= 0;

  shownView.animating = false;
  if (slow_.on()) {
    slow_.advance(now);
    shownView.animating = slow_.animating();
    Canvas c = slow_.render();
    machine::setHostView(c.width, c.height, std::move(c.rgb));
    return;
  }
  if (magnifier_) {
    Canvas c = renderMagnifier(frame(), state::demo.view, face_, span_);
    machine::setHostView(c.width, c.height, std::move(c.rgb));
    return;
  }
  if (view_ < 0) {
    machine::clearHostView();
    return;
  }
  if (place_ == XrayPlace::Terminal) {
    machine::setHostCellView(
        renderTerminalView(kTerminalXrayViews[view_], frame(), timingRows(frameTimes_.spread(), frame().stages)));
    return;
  }
  Canvas c = renderXrayView(kXrayViews[view_], frame(), state::demo.view);
  machine::setHostView(c.width, c.height, std::move(c.rgb));
}

}  // namespace host
