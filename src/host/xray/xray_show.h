// The X-ray views shown live beside the picture: F2 steps through them and off; in the
// window F3 starts and stops the slow motion, F7, F8 or a click on the picture put a
// face under the magnifier, F6 steps through its spans; in the terminal the views are
// cells in the picture's place (terminal_views.h). A backend wrapped around the one
// that shows the screen; in every pass of the frame loop with a view on, the view of
// the frame just drawn is made again. With every view off it does nothing but time the
// frames and look at the keys waiting for it.
#pragma once
#include <optional>

#include "host/xray/frame_times.h"
#include "host/xray/slow_motion.h"
#include "machine/backend/seen_screen.h"
#include "machine/pc/backend_interface.h"

namespace host {

enum class XrayPlace { Window, Terminal };

class XrayShow : public machine::ForwardingBackend {
 public:
  XrayShow(machine::Backend& shown, XrayPlace place);
  ~XrayShow() override;
  XrayShow(const XrayShow&) = delete;
  XrayShow& operator=(const XrayShow&) = delete;

  void loopPass() override;

 private:
  // Takes the keys and makes the view of the frame last drawn, if one is on.
  void update();
  void takeEvent(const machine::ViewEvent& event, const FrameXray& x);

  int viewCount() const;

  XrayPlace place_;
  int view_ = -1;  // an index into the place's views (kXrayViews, kTerminalXrayViews), or -1: off
  FrameTimes frameTimes_;
  uint64_t passEnded_ = 0;  // when the last keyboard poll returned to the demo; 0 before the first
  SlowMotion slow_;
  uint64_t frames_ = 0, slowFrame_ = 0;  // passes seen; the one the slow motion replays
  bool magnifier_ = false;
  std::optional<int> face_;  // under the magnifier
  int span_ = -1;            // singled out, or -1
};

}  // namespace host
