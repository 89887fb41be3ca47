// The X-ray views shown live beside the picture: F2 steps through them and off. A
// backend wrapped around the one that shows the screen; in every pass of the frame loop
// with a view on, the view of the frame just drawn is made again. With every view off
// it does nothing but look at the count of F2 presses.
#pragma once
#include "machine/pc/backend_interface.h"

namespace host {

class XrayShow : public machine::Backend {
 public:
  explicit XrayShow(machine::Backend& shown);
  ~XrayShow() override;
  XrayShow(const XrayShow&) = delete;
  XrayShow& operator=(const XrayShow&) = delete;

  void loopPass() override;
  void waitForKey() override { shown_.waitForKey(); }
  void retraceBegan() override { shown_.retraceBegan(); }
  void screenHeld() override { shown_.screenHeld(); }
  void textPrinted() override { shown_.textPrinted(); }
  void finish(int status) override { shown_.finish(status); }

 private:
  // Takes the F2 presses and makes the view of the frame last drawn, if one is on.
  void update();

  machine::Backend& shown_;
  int view_ = -1;  // an index into kXrayViews, or -1: off
};

}  // namespace host
