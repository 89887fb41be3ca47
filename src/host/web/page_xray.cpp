#include "host/web/page_xray.h"

#include <iterator>
#include <vector>

#include "host/xray/frame_xray.h"
#include "host/xray/xray_json.h"
#include "host/xray/xray_views.h"
#include "machine/backend/seen_screen.h"
#include "machine/web/page_bridge.h"
#include "shell/demo_state.h"

namespace host {
namespace {
// The page times no stage of its frames: it offers every view but the timing.
constexpr int kPageViews = int(std::size(kXrayViews)) - 1;
static_assert(kXrayViews[kPageViews] == XrayView::Timing);
}  // namespace

PageXray::PageXray(machine::Backend& shown) : ForwardingBackend(shown) {
  std::string names;
  for (int v = 0; v < kPageViews; ++v) names += (names.empty() ? "" : ",") + std::string(xrayViewName(kXrayViews[v]));
  machine::web::offerXrayViews(names.c_str(), &wanted_);
  // The web backend calls it in every animation frame while paused.
  machine::hostView().remake = [this] { serve(); };
}

PageXray::~PageXray() { machine::hostView().remake = nullptr; }

void PageXray::loopPass() {
  shown_.loopPass();
  serve();
}

void PageXray::serve() {
  const int wanted = wanted_;
  if (wanted <= 0 || wanted > kPageViews) return;
  wanted_ = 0;
  const FrameXray x = gatherFrameXray(state::demo.view, state::demo.rects);
  const Canvas c = renderXrayView(kXrayViews[wanted - 1], x, state::demo.view);
  // Canvas pixels are bytes in the order red, green, blue, alpha: little-endian words.
  std::vector<uint32_t> rgba(c.rgb.size());
  for (size_t i = 0; i < rgba.size(); ++i) {
    const uint32_t p = c.rgb[i];
    rgba[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
  machine::web::showXrayView(wanted - 1, rgba.data(), c.width, c.height);
}

bool keepXrayInPage(const std::string& name) {
  const FrameXray x = gatherFrameXray(state::demo.view, state::demo.rects);
  const std::string json = xrayJson(x, state::demo.view);
  machine::web::keepXray(name.c_str(), json.c_str(), x.binsMap.data(), int(x.binsMap.size()));
  return true;
}

}  // namespace host
