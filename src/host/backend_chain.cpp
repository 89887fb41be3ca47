/*
 * Stacks backends, each new layer built over the one top_ names before top_ moves up to it. A
 * windowed run with a script and a recording ends as shown, StatusPanel, XrayShow, StageRecorder,
 * ScriptDriver, RecordingBackend; layers not asked for are skipped. wrap must run before top or
 * start, and shown must outlive the use of top_.
 */
#include "host/backend_chain.h"

#include <cstdio>

#include "host/xray/xray_files.h"

namespace host {

bool BackendChain::wrap(const Options& o, machine::Backend& shown,
                        std::optional<std::vector<machine::ScriptCommand>> script, Panel panel) {
  top_ = &shown;
  if (panel != Panel::None) {
    panel_ = std::make_unique<StatusPanel>(shown, panel == Panel::Window ? PanelPlace::Window : PanelPlace::Terminal);
    if (panel == Panel::Window) panel_->setLook(o.look);
    top_ = panel_.get();
  }
  // Worked out before the script is moved into its driver below; one Xray command is enough to
  // bring in the stage recorder without a panel.
  bool scriptWritesXrays = false;
  if (script)
    for (const machine::ScriptCommand& command : *script)
      scriptWritesXrays = scriptWritesXrays || command.kind == machine::ScriptCommand::Xray;
  if (panel != Panel::None) {
    xray_ = std::make_unique<XrayShow>(*top_, panel == Panel::Window ? XrayPlace::Window : XrayPlace::Terminal);
    top_ = xray_.get();
  }
  // Above the views and below the script, so that both see the stage times of the frame just drawn.
  if (panel != Panel::None || scriptWritesXrays) {
    stageTiming().scriptWants = scriptWritesXrays;
    stages_ = std::make_unique<StageRecorder>(*top_);
    top_ = stages_.get();
  }
  if (script) {
    script_ = std::make_unique<machine::ScriptDriver>(*top_, std::move(*script), machine::writeScreenshot, !o.tour,
                                                      writeXrayOfLastFrame);
    top_ = script_.get();
  }
  if (!o.record.empty()) {
    recorder_ = std::make_unique<machine::RecordingBackend>(*top_);
    std::string error;
    const machine::CaptureShape shape = o.recordSize.value_or(machine::kRawCapture);
    // top_ moves up to the recorder only once open succeeds, so after a failure it still names the
    // layer below.
    if (!recorder_->open(o.record, o.recordDelay, o.recordFrom, shape, error, o.recordLook)) {
      std::fprintf(stderr, "lumivo: %s%s\n", o.recordIsTheTours ? "cannot record the tour: " : "--record: ",
                   error.c_str());
      return false;
    }
    top_ = recorder_.get();
  }
  return true;
}

void BackendChain::start() {
  // Without a script there is no driver to start.
  if (script_) script_->start();
}

}  // namespace host
