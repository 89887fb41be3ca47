// The program in a web page. The page hands over what its address asks for as options:
// --script TEXT (the headless script language, on virtual time), --speed vga|max, --memory KB,
// --data FOLDER (a set the page imported into the file system, in place of the packed one).
// --view TEXT (the address's fragment: the view the frame loop starts in, view_link.h).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/option_values.h"
#include "host/status_panel.h"
#include "host/view_link.h"
#include "host/web/page_recording.h"
#include "host/web/page_view.h"
#include "host/web/page_xray.h"
#include "host/xray/stage_recorder.h"
#include "machine/headless/script.h"
#include "machine/headless/script_driver.h"
#include "machine/pc/host_setup.h"
#include "machine/web/page_bridge.h"
#include "machine/web/web_backend.h"
#include "shell/program.h"

namespace {

constexpr int kUsageError = 2;
constexpr const char* kAssetDirectory = "/share/lumivo";  // packed into the build

struct PageOptions {
  std::string script;
  bool scripted = false;
  host::Speed speed = host::Speed::Vga;
  uint32_t memoryKb = 600;
  std::string data = kAssetDirectory;
  std::string view;
};

bool parsePageOptions(const std::vector<std::string>& arguments, PageOptions& o, std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (i + 1 >= arguments.size()) {
      error = name + " needs a value";
      return false;
    }
    const std::string& value = arguments[++i];
    if (name == "--script") {
      o.script = value;
      o.scripted = true;
    } else if (name == "--data") {
      o.data = value;
    } else if (name == "--view") {
      o.view = value;
    } else if (name == "--speed") {
      const std::optional<host::Speed> speed = host::valueOfWord(host::kSpeedWords, value);
      if (!speed) {
        error = "speed must be vga or max, not '" + machine::quoted(value) + "'";
        return false;
      }
      o.speed = *speed;
    } else if (name == "--memory") {
      unsigned long kb = 0;
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), kb);
      if (failure != std::errc() || end != value.data() + value.size() || kb > 1024) {
        error = "memory must be a number of KB from 0 to 1024, not '" + machine::quoted(value) + "'";
        return false;
      }
      o.memoryKb = static_cast<uint32_t>(kb);
    } else {
      error = "unknown option '" + machine::quoted(name) + "'";
      return false;
    }
  }
  return true;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "lumivo: %s\n", message.c_str());
  machine::web::announceState("ended", kUsageError);
  return kUsageError;
}

}  // namespace

int main() {
  PageOptions o;
  std::string error;
  if (!parsePageOptions(machine::web::pageArguments(), o, error)) return refuse(error);
  machine::ScriptParse script = machine::parseScript(o.script);
  if (!script.error.empty()) return refuse(script.error);
  for (const machine::ScriptCommand& command : script.commands)
    if (command.kind == machine::ScriptCommand::Xray) host::stageTiming().scriptWants = true;
  // A link's view that is none is left out: the demo starts as usual.
  std::string viewError;
  const std::optional<StartView> start = o.view.empty() ? std::nullopt : host::parseViewLink(o.view, viewError);
  if (!viewError.empty()) std::fprintf(stderr, "lumivo: the address's view is ignored: %s\n", viewError.c_str());

  // A script runs on virtual time, so that its shots are those of the headless program;
  // --speed max runs on the page's clock, so that the statistics show the real rate.
  machine::web::WebSettings settings;
  const bool maxSpeed = o.speed == host::Speed::Max;
  settings.time = maxSpeed ? machine::web::PageTime::Real
                  : o.scripted ? machine::web::PageTime::Virtual
                               : machine::web::PageTime::Frames;
  settings.paced = !maxSpeed;
  settings.keysFromPage = !o.scripted;
  machine::web::WebBackend backend(settings);
  machine::ScriptDriver driver(
      backend, std::move(script.commands),
      [](const std::string& name, std::string&) { return machine::web::keepShotInPage(name.c_str()); }, /*reportUnrun=*/true,
      [](const std::string& name, std::string&) { return host::keepXrayInPage(name); });

  // A person at the page gets the host's panel (F1); the page keeps F11 and F12 for itself.
  // The X-ray's views beside the canvas are there for a script too.
  host::StatusPanel panel(backend, host::PanelPlace::Page);
  host::PageXray xray(o.scripted ? static_cast<machine::Backend&>(driver) : panel);
  // The stage times of the frame just drawn, for the timing panel and a script's xray.
  host::StageRecorder stages(xray);
  host::PageView view(stages);
  host::PageRecording recording(view);
  machine::attach(&backend.clock(), &recording);
  // A person's run starts again on whatever set the page imports, during the run or after
  // it; the address's view is the first run's.
  std::string data = o.data;
  for (bool first = true;; first = false) {
    machine::setFreeMemoryKb(o.memoryKb);
    machine::setDataDirectory(data);
    machine::reset();
    machine::web::announceState("running", 0);
    if (o.scripted) driver.start();
    const int status = machine::finish(runDemo(first && start ? &*start : nullptr));
    if (o.scripted) {
      machine::attach(nullptr, nullptr);
      return status;
    }
    const std::optional<std::string> next = backend.takeRestart();
    data = next ? *next : backend.awaitRestart();
  }
}
