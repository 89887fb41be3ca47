#include "host/web/page_view.h"

#include "host/view_link.h"
#include "machine/web/page_bridge.h"
#include "shell/demo_state.h"

namespace host {

void PageView::loopPass() {
  std::string text = viewLinkText(state::demo.view, state::demo.speeds);
  if (text != reported_) {
    reported_ = std::move(text);
    machine::web::showView(reported_.c_str());
  }
  shown_.loopPass();
}

}  // namespace host
