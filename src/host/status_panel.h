// The host's panel lines about the running demo (seen_screen.h): the style, bump
// mapping, filling, distance, rotation speeds and frame rate, read in every pass of
// the frame loop, and the keys. A backend wrapped around the one that shows the screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/look/look.h"
#include "machine/pc/backend_interface.h"

namespace host {

// Where the panel is shown: each place lists the keys it has (the window alone has
// Pause, F11 and F12; the page has buttons for F1, F9 and F10).
enum class PanelPlace { Window, Terminal, Page };

class StatusPanel : public machine::ForwardingBackend {
 public:
  StatusPanel(machine::Backend& shown, PanelPlace place);

  void loopPass() override;
  // The look the screen is shown in, for a line of its own; none unless set.
  void setLook(machine::Look look) { look_ = look; }

 private:
  void measure();

  bool seenPass_ = false;
  int16_t angleX_ = 0, angleY_ = 0;
  int speedX_ = 0, speedY_ = 0;
  bool speedsKnown_ = false;
  uint64_t rateFrom_ = 0;
  uint64_t passesSince_ = 0;
  double rate_ = -1;
  std::optional<machine::Look> look_;
};

// The panel's status lines for these facts (the rate below 0 while not yet measured).
std::vector<std::string> statusLines(int style, bool bump, bool filled, int distance, bool rotating,
                                     bool speedsKnown, int speedX, int speedY, double rate);

}  // namespace host
