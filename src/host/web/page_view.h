// The demo's view in the web page's address: a backend wrapped around the one that shows
// the screen, which after each pass of the frame loop tells the page the view as a link's
// text (view_link.h) when it changed.
#pragma once
#include <string>

#include "machine/pc/backend_interface.h"

namespace host {

class PageView : public machine::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  void loopPass() override;

 private:
  std::string reported_;
};

}  // namespace host
