// The backends wrapped around the one that shows the screen: the script driver that
// feeds a script's keys and shots (the headless run's, or the tour's), and the
// --record recording.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "host/options.h"
#include "host/status_panel.h"
#include "host/xray/stage_recorder.h"
#include "host/xray/xray_show.h"
#include "machine/headless/script.h"
#include "machine/headless/script_driver.h"
#include "machine/pc/backend_interface.h"
#include "machine/recording/recording_backend.h"

namespace host {

class BackendChain {
 public:
  // Wraps `shown` as the options ask, with a script driver when there is a script (an
  // empty one still quits after the first pass). Returns false, with the message
  // printed, when the recording cannot be written.
  // panel: the screen is shown to a person, who gets the host's panel with the keys of that place.
  enum class Panel { None, Terminal, Window };
  bool wrap(const Options& o, machine::Backend& shown, std::optional<std::vector<machine::ScriptCommand>> script,
            Panel panel = Panel::None);
  // Before the program starts: the script's keys that wait from the start.
  void start();
  // The backend to attach.
  machine::Backend& top() { return *top_; }

 private:
  std::unique_ptr<StatusPanel> panel_;
  std::unique_ptr<XrayShow> xray_;
  std::unique_ptr<StageRecorder> stages_;
  std::unique_ptr<machine::ScriptDriver> script_;
  std::unique_ptr<machine::RecordingBackend> recorder_;
  machine::Backend* top_ = nullptr;
};

}  // namespace host
