// The X-ray in the web page: a script's `xray NAME` kept in window.lumivo.xrays, and the
// views in the page's panel. A backend wrapped around the one that shows the screen:
// after a pass of the frame loop, or while the machine stands paused, it makes the view
// the page asked for since; with every view off it only reads the word the page writes.
#pragma once
#include <string>

#include "machine/pc/backend_interface.h"

namespace host {

class PageXray : public machine::ForwardingBackend {
 public:
  explicit PageXray(machine::Backend& shown);
  ~PageXray() override;
  PageXray(const PageXray&) = delete;
  PageXray& operator=(const PageXray&) = delete;

  void loopPass() override;

 private:
  void serve();

  int wanted_ = 0;  // written by the page: the number of the view it asks for + 1, or 0
};

// The script's `xray NAME` in the page: the X-ray of the frame last drawn.
bool keepXrayInPage(const std::string& name);

}  // namespace host
