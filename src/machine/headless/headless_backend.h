// No window: nothing is shown. A headless run's keys and screenshots come from the
// script driver wrapped around this backend; time is virtual unless the run asks for
// the real clock. SIGINT, SIGTERM and SIGHUP quit as they do in a window
// (quit_protocol.h), so that a recording around the run is completed.
#pragma once
#include "machine/backend/interrupt.h"
#include "machine/backend/quit_protocol.h"
#include "machine/pc/backend_interface.h"

namespace machine {

class HeadlessBackend : public Backend {
 public:
  // paced: each pass of the frame loop takes one 70 Hz refresh of the clock.
  explicit HeadlessBackend(bool paced) : paced_(paced) { catchInterrupts(); }
  ~HeadlessBackend() override { releaseInterrupts(); }
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  void loopPass() override {
    quit_.loopPassBegins();
    takeSignals();
    if (paced_) waitForNextRefresh();
    quit_.loopPassEnds();
  }
  // A program that waits for a key when the script queued none gets a space.
  void waitForKey() override {
    takeSignals();
    quit_.endIfRequested();
    pushKey(' ');
  }
  void retraceBegan() override { outsideTheLoop(); }
  void screenHeld() override { outsideTheLoop(); }
  void textPrinted() override { outsideTheLoop(); }

 private:
  void takeSignals() {
    while (takeInterrupt()) quit_.request(QuitRequest::Interrupt);
  }
  void outsideTheLoop() {
    takeSignals();
    quit_.endIfRequestedBeforeTheLoop();
  }

  bool paced_;
  QuitProtocol quit_;
};

}  // namespace machine
