#include "host/xray/xray_show.h"

#include <iterator>

#include "host/xray/xray_views.h"
#include "machine/backend/seen_screen.h"
#include "shell/demo_state.h"

namespace host {

XrayShow::XrayShow(machine::Backend& shown) : shown_(shown) {
  machine::hostView().remake = [this] { update(); };
}

XrayShow::~XrayShow() {
  machine::hostView().remake = nullptr;
  machine::clearHostView();
}

void XrayShow::loopPass() {
  shown_.loopPass();
  update();
}

void XrayShow::update() {
  machine::HostView& shownView = machine::hostView();
  const int presses = shownView.nextViewPresses;
  shownView.nextViewPresses = 0;
  if (presses == 0 && view_ < 0) return;
  const int views = int(std::size(kXrayViews));
  view_ = (view_ + 1 + presses) % (views + 1) - 1;
  if (view_ < 0) {
    machine::clearHostView();
    return;
  }
  const FrameXray x = gatherFrameXray(state::demo.view, state::demo.rects);
  Canvas c = renderXrayView(kXrayViews[view_], x, state::demo.view);
  machine::setHostView(c.width, c.height, std::move(c.rgb));
}

}  // namespace host
