#include "host/web/page_xray.h"

#include <iterator>
#include <vector>

#include "host/web/page_xray_bridge.h"
#include "host/xray/face_replay.h"
#include "host/xray/magnifier.h"
#include "host/xray/panel_json.h"
#include "host/xray/stage_recorder.h"
#include "host/xray/xray_json.h"
#include "host/xray/xray_views.h"
#include "machine/backend/seen_screen.h"
#include "machine/web/page_bridge.h"
#include "shell/demo_state.h"

namespace host {
namespace {

// The panels after the views: their numbers are the page's.
constexpr int kViews = int(std::size(kXrayViews));
constexpr int kMagnifier = kViews, kSlowMotion = kViews + 1, kPanels = kViews + 2;
// The stage clock runs while the timing panel is shown: the page asks for it in every
// animation frame, so a second of passes without asking means it is gone.
constexpr int kTimingGoneAfterPasses = 70;

uint64_t nowMicros() { return uint64_t(machine::web::pageMillis() * 1000.0); }

}  // namespace

PageXray::PageXray(machine::Backend& shown) : ForwardingBackend(shown) {
  std::string names;
  for (int v = 0; v < kViews; ++v) names += std::string(xrayViewName(kXrayViews[v])) + ",";
  names += "magnifier,slow motion";
  machine::web::offerXrayViews(names.c_str(), &wanted_);
  // The web backend calls it in every animation frame while paused.
  machine::hostView().remake = [this] { serve(); };
}

PageXray::~PageXray() { machine::hostView().remake = nullptr; }

void PageXray::loopPass() {
  // A pass ran while the run stands (a step): the slow motion starts again on its frame.
  if (slow_.on() && machine::hostPanel().paused) slow_.start(state::demo.view, nowMicros());
  if (++passesSinceTiming_ > kTimingGoneAfterPasses) stageTiming().viewWants = false;
  shown_.loopPass();
  serve();
}

void PageXray::take(const page::PanelInput& input, const FrameXray& x) {
  using page::PanelInputKind;
  const View& view = state::demo.view;
  switch (input.kind) {
    case PanelInputKind::Pick:
      face_ = faceAt(x, drawingOrder(x), input.a, input.b, view.bumpOn != 0), span_ = -1;
      picked_ = PickedPixel{input.a, input.b};
      return;
    case PanelInputKind::PreviousFace:
    case PanelInputKind::NextFace:
      face_ = faceInOrder(x, face_, input.kind == PanelInputKind::NextFace ? 1 : -1), span_ = -1;
      picked_.reset();
      return;
    case PanelInputKind::NextSpan:
      if (face_) span_ = span_ + 1 < spanCount(x, view, *face_) ? span_ + 1 : -1;
      return;
    case PanelInputKind::SlowStart: slow_.start(view, nowMicros()); return;
    default: break;
  }
  if (!slow_.on()) slow_.start(view, nowMicros());
  switch (input.kind) {
    case PanelInputKind::SlowHold: slow_.hold(nowMicros()); break;
    case PanelInputKind::SlowStep: slow_.step(input.a); break;
    case PanelInputKind::SlowTo: slow_.step(input.a - slow_.shown()); break;
    case PanelInputKind::SlowSpeed: slow_.setSpeed(input.a); break;
    default: break;
  }
}

void PageXray::serve() {
  std::optional<FrameXray> x;
  auto frame = [&]() -> const FrameXray& {
    if (!x) x = gatherFrameXray(state::demo.view, state::demo.rects);
    return *x;
  };
  for (page::PanelInput input; page::takePanelInput(input);) take(input, frame());

  const int wanted = wanted_;
  if (wanted <= 0 || wanted > kPanels) return;
  wanted_ = 0;
  const int panel = wanted - 1;
  Canvas c(0, 0);
  if (panel == kMagnifier) {
    c = renderMagnifier(frame(), state::demo.view, face_, span_, /*windowKeys=*/false);
    // The face's walk is the same in every pass while the object stands: told only when it changes.
    std::string json = magnifierJson(frame(), state::demo.view, face_, span_, picked_);
    if (json != magnifierState_) page::showPanelState("magnifier", json.c_str());
    magnifierState_ = std::move(json);
  } else if (panel == kSlowMotion) {
    if (!slow_.on()) slow_.start(state::demo.view, nowMicros());
    slow_.advance(nowMicros());
    c = slow_.render(/*windowKeys=*/false);
    page::showPanelState("slow motion", slowMotionJson(slow_).c_str());
  } else {
    const bool timing = kXrayViews[panel] == XrayView::Timing;
    if (timing) passesSinceTiming_ = 0, stageTiming().viewWants = true;
    FrameXray shown = frame();
    if (timing) shown.stages = stageTiming().history;
    c = renderXrayView(kXrayViews[panel], shown, state::demo.view);
  }
  // Canvas pixels are bytes in the order red, green, blue, alpha: little-endian words.
  std::vector<uint32_t> rgba(c.rgb.size());
  for (size_t i = 0; i < rgba.size(); ++i) {
    const uint32_t p = c.rgb[i];
    rgba[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
  machine::web::showXrayView(panel, rgba.data(), c.width, c.height);
}

bool keepXrayInPage(const std::string& name) {
  FrameXray x = gatherFrameXray(state::demo.view, state::demo.rects);
  x.stages = stageTiming().history;
  const std::string json = xrayJson(x, state::demo.view);
  machine::web::keepXray(name.c_str(), json.c_str(), x.binsMap.data(), int(x.binsMap.size()));
  return true;
}

}  // namespace host
