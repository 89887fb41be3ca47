#include "host/run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "host/backend_chain.h"
#include "host/bench.h"
#include "host/script_file.h"
#include "host/tour.h"
#include "host/view_link.h"
#include "machine/backend/capture_shape.h"
#include "machine/pc/clocks.h"
#include "machine/backend/screen_image.h"
#include "machine/backend/screenshot_folder.h"
#include "machine/headless/headless_backend.h"
#include "machine/pc/host_setup.h"
#include "machine/headless/script.h"
#include "machine/terminal/terminal_backend.h"
#include "shell/program.h"
#ifdef LUMIVO_HAVE_WINDOW
#include "import/dropped_file.h"
#include "machine/window/window_backend.h"
#include "machine/window/window_place.h"
#endif

namespace host {
namespace {

constexpr int kUsageError = 2;

bool hasAssets(const std::filesystem::path& dir) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(dir / "mask.vtx", ignored);
}

using Script = std::optional<std::vector<machine::ScriptCommand>>;

// Every run: the backend that shows the screen, wrapped as the options ask and fed
// the script if there is one, on this clock; the machine set up, the demo run, the end.
int runDemoOn(const Options& o, const std::string& data, machine::Backend& shown, machine::Clock& clock, Script script,
              BackendChain::Panel panel = BackendChain::Panel::None) {
  BackendChain chain;
  machine::setShotShape(o.shotSize.value_or(machine::kRawCapture));
  if (!chain.wrap(o, shown, std::move(script), panel)) return kUsageError;
  machine::attach(&clock, &chain.top());
  machine::setFreeMemoryKb(o.memoryKb);
  machine::setDataDirectory(data);
  machine::reset();
  chain.start();
  std::string ignored;  // the option was checked as it was read
  const std::optional<StartView> start = o.view.empty() ? std::nullopt : parseViewLink(o.view, ignored);
  const int status = machine::finish(runDemo(start ? &*start : nullptr));
  machine::attach(nullptr, nullptr);
  return status;
}

// A backend that shows the screen to a person takes no script of its own; only the tour's.
Script shownScript(const Options& o) {
  if (!o.tour) return std::nullopt;
  return tourCommands();
}

machine::terminal::PixelChoice pixelChoice(TerminalPixels pixels) {
  switch (pixels) {
    case TerminalPixels::Sixel: return machine::terminal::PixelChoice::Sixel;
    case TerminalPixels::Kitty: return machine::terminal::PixelChoice::Kitty;
    case TerminalPixels::Blocks: return machine::terminal::PixelChoice::Blocks;
    case TerminalPixels::Auto: break;
  }
  return machine::terminal::PixelChoice::Auto;
}

int runInTerminal(const Options& o, const std::string& data) {
  std::string error;
  std::unique_ptr<machine::TerminalBackend> backend =
      machine::TerminalBackend::open(o.speed == Speed::Vga, pixelChoice(o.terminalPixels), error);
  if (!backend) {
    std::fprintf(stderr, "lumivo: %s\n", error.c_str());
    return kUsageError;
  }
  return runDemoOn(o, data, *backend, backend->clock(), shownScript(o), BackendChain::Panel::Terminal);
}

#ifdef LUMIVO_HAVE_WINDOW
int runInWindow(const Options& o, const std::string& data) {
  machine::WindowSettings settings;
  settings.view.scale = o.scale;
  settings.view.fullscreen = o.fullscreen;
  settings.paced = o.speed == Speed::Vga;
  // The window opens where the last one closed, unless the command line says how.
  settings.placeFile = machine::window::windowPlaceFile();
  if (o.scale == 0 && !o.fullscreen) settings.view.place = machine::window::readWindowPlace(settings.placeFile);
  settings.screenshotFolder = o.shotDir.empty() ? machine::defaultScreenshotFolder() : std::filesystem::path(o.shotDir);
  settings.screenshotShape = o.shotSize.value_or(machine::kFourThreeCapture);
  settings.refreshRateHz = o.refreshRate;
  settings.presentLog = o.presentLog;
  std::string error;
  std::unique_ptr<machine::WindowBackend> backend = machine::WindowBackend::open(settings, error);
  if (!backend) {
    std::fprintf(stderr, "lumivo: %s\n", error.c_str());
    return kUsageError;
  }
  // A model or an image dropped onto the window is imported into the data home, and the
  // demo starts again on the new set; the title and standard output say what was made.
  std::string shown = data;
  for (;;) {
    const int status = runDemoOn(o, shown, *backend, backend->clock(), shownScript(o), BackendChain::Panel::Window);
    const std::optional<std::string> dropped = backend->takeDroppedFile();
    if (!dropped) return status;
    const lumivo_import::DropResult result =
        lumivo_import::importDropped(*dropped, shown, lumivo_import::importsDirectory());
    std::printf("lumivo: %s\n", result.message.c_str());
    std::fflush(stdout);
    backend->setTitle("Lumivo - " + result.message);
    if (result.ok) shown = result.setDirectory;
  }
}
#endif

}  // namespace

std::string defaultDataDirectory() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto installed = exe.parent_path().parent_path() / LUMIVO_INSTALL_DATADIR / "lumivo";
    if (hasAssets(installed)) return installed.string();
  }
  if (hasAssets(LUMIVO_BUILD_ASSET_DIR)) return LUMIVO_BUILD_ASSET_DIR;
  return {};
}

int hostMain(int argc, char** argv) {
  ParsedOptions parsed = parseOptions(argc, argv);
  if (parsed.exitStatus) return *parsed.exitStatus;
  Options& o = parsed.options;

  std::string scriptText = o.script;
  if (!o.scriptFile.empty()) {
    std::string why;
    std::optional<std::string> text = readScriptFile(o.scriptFile, why);
    if (!text) {
      std::fprintf(stderr, "lumivo: cannot read the script file '%s': %s\n", o.scriptFile.c_str(), why.c_str());
      return kUsageError;
    }
    scriptText = std::move(*text);
  }
  machine::ScriptParse script = machine::parseScript(scriptText);
  if (!script.error.empty()) {
    std::fprintf(stderr, "lumivo: %s\n", script.error.c_str());
    return kUsageError;
  }

  const std::string data = o.dataDirectory.empty() ? defaultDataDirectory() : o.dataDirectory;
  if (data.empty()) {
    std::fprintf(stderr, "lumivo: the built-in assets are missing; give a directory with --data\n");
    return kUsageError;
  }
  if (o.bench) return runBench(o, data);
  // A script drives the headless backend only; with auto it chooses headless.
  const bool scripted = !o.script.empty() || !o.scriptFile.empty();
  if ((o.backend == BackendChoice::Window || o.backend == BackendChoice::Terminal) && scripted) {
    std::fprintf(stderr, "lumivo: --script and --script-file drive the headless backend, not the %s\n",
                 wordOf(kBackendWords, o.backend));
    return kUsageError;
  }
#ifdef LUMIVO_HAVE_WINDOW
  if (o.backend == BackendChoice::Window ||
      (o.backend == BackendChoice::Auto && !scripted && machine::windowDisplayAvailable()))
    return runInWindow(o, data);
#else
  if (o.backend == BackendChoice::Window) {
    std::fprintf(stderr, "lumivo: this build has no window backend\n");
    return kUsageError;
  }
#endif
  // Without a display, a person at a terminal sees the demo drawn in it.
  if (o.backend == BackendChoice::Terminal ||
      (o.backend == BackendChoice::Auto && !scripted && machine::terminalAvailable()))
    return runInTerminal(o, data);

  const bool tourWithoutDisplay = playTourWithoutDisplay(o);
  if (o.tour) script.commands = tourCommands();

  // Virtual time keeps headless runs repeatable; --speed max measures the real rate.
  std::unique_ptr<machine::Clock> clock;
  if (o.speed == Speed::Max)
    clock = std::make_unique<machine::RealClock>();
  else
    clock = std::make_unique<machine::VirtualClock>();
  machine::HeadlessBackend backend(o.speed == Speed::Vga);
  const int status = runDemoOn(o, data, backend, *clock, std::move(script.commands));
  if (tourWithoutDisplay && status == 0) std::printf("%s", tourRecordingNote(o.record).c_str());
  return status;
}

}  // namespace host
