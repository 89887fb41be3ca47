// A person's request to quit a shown run (Ctrl+C, or closing the window), answered
// the same way by every backend that shows the machine: once the picture is up (mode
// 13h set for the first frame and the fade-in, or the frame loop running) the program
// quits as with Esc, its statistics printed and its remaining waits skipped; anywhere
// else (the banner, the initialisation, a wait for a key) the program ends at once with
// status 0. A second Ctrl+C ends it at once wherever it is.
// SIGINT, SIGTERM and SIGHUP are requests as Ctrl+C is, on every backend.
#pragma once
#include "machine/backend/serving_clock.h"

namespace machine {

enum class QuitRequest {
  Interrupt,    // Ctrl+C, SIGINT, SIGTERM or SIGHUP
  CloseWindow,  // closing the window again only repeats the request
};

class QuitProtocol {
 public:
  // clock: the backend's clock, whose waits are skipped once the loop was asked to quit.
  explicit QuitProtocol(ServingClock& clock) : clock_(&clock) {}
  // A backend on a clock that does not wait for a person (headless) has no waits to skip.
  QuitProtocol() = default;

  void request(QuitRequest request);
  bool requested() const { return requested_; }
  // A new run of the program on the same backend: no loop seen, no request.
  void restart() { loopSeen_ = requested_ = escQueued_ = false; }

  // Around the backend's part of a pass of the frame loop: a quit is an Esc for the
  // loop to read, queued once at the end of the pass (a quit during the fade-in gets
  // it at the end of the first pass).
  void loopPassBegins() { loopSeen_ = true; }
  void loopPassEnds();

  // Where the backend serves the person outside the frame loop's poll: before the
  // picture is up a quit ends the program at once.
  void endIfRequestedBeforeTheLoop();
  // The program waits for a key, which is not the frame loop's poll: a quit ends it at once.
  void endIfRequested();

 private:
  // The frame loop has run, or mode 13h is in force on the way to it.
  bool pictureUp() const;

  ServingClock* clock_ = nullptr;
  bool loopSeen_ = false;
  bool requested_ = false;
  bool escQueued_ = false;
};

}  // namespace machine
