#include "host/xray/xray_show.h"

#include <chrono>
#include <iterator>

#include "host/xray/face_replay.h"
#include "host/xray/magnifier.h"
#include "host/xray/stage_recorder.h"
#include "host/xray/xray_views.h"
#include "shell/demo_state.h"

namespace host {
namespace {

uint64_t nowMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The face order steps away in drawing order from face, or the first / last drawn.
std::optional<int> faceInOrder(const FrameXray& x, std::optional<int> face, int step) {
  const std::vector<int> order = drawingOrder(x);
  if (order.empty()) return face;
  int at = -1;
  if (face && *face < int(x.faces.size()) && x.faces[size_t(*face)].order) at = *x.faces[size_t(*face)].order;
  if (at < 0) return order[step > 0 ? 0 : order.size() - 1];
  const int n = int(order.size());
  return order[size_t(((at + step) % n + n) % n)];
}

}  // namespace

XrayShow::XrayShow(machine::Backend& shown) : ForwardingBackend(shown) {
  machine::hostView().remake = [this] { update(); };
}

XrayShow::~XrayShow() {
  machine::HostView& view = machine::hostView();
  view.remake = nullptr;
  view.animating = false;
  view.events.clear();
  machine::clearHostView();
}

void XrayShow::loopPass() {
  ++frames_;
  // A pass ran while the slow motion was on (a step): it starts again on the new frame.
  if (slow_.on()) update();
  shown_.loopPass();
  update();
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
    const int views = int(std::size(kXrayViews));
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
  Canvas c = renderXrayView(kXrayViews[view_], frame(), state::demo.view);
  machine::setHostView(c.width, c.height, std::move(c.rgb));
}

}  // namespace host
