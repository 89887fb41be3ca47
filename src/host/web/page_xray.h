// The X-ray in the web page: a script's `xray NAME` kept in window.lumivo.xrays, and the
// panels beside the screen: every view, the magnifier and the slow motion. A backend
// wrapped around the one that shows the screen: after a pass of the frame loop, or while
// the machine stands paused, it takes the panels' inputs and makes the panel the page
// asked for since; with every panel off it only reads the page's word and its inputs.
// Nothing of it reaches the emulated screen.
#pragma once
#include <optional>
#include <string>

#include "host/xray/frame_xray.h"
#include "host/xray/panel_json.h"
#include "host/xray/slow_motion.h"
#include "machine/pc/backend_interface.h"

namespace host {

namespace page {
struct PanelInput;
}

class PageXray : public machine::ForwardingBackend {
 public:
  explicit PageXray(machine::Backend& shown);
  ~PageXray() override;
  PageXray(const PageXray&) = delete;
  PageXray& operator=(const PageXray&) = delete;

  void loopPass() override;

 private:
  void serve();
  void take(const page::PanelInput& input, const FrameXray& x);

  int wanted_ = 0;  // written by the page: the number of the panel it asks for + 1, or 0
  int passesSinceTiming_ = 0;  // passes of the loop since the page last asked for the timing
  std::optional<int> face_;  // under the magnifier
  int span_ = -1;            // singled out, or -1
  std::optional<PickedPixel> picked_;  // where the face under the magnifier was picked, if it was
  SlowMotion slow_;
  std::string magnifierState_;  // the numbers last given to the page
};

// The script's `xray NAME` in the page: the X-ray of the frame last drawn.
bool keepXrayInPage(const std::string& name);

}  // namespace host
