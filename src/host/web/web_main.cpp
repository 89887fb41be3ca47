// The program in a web page. The page passes what its address asks for as arguments:
// --script TEXT (the headless script language, on virtual time), --speed vga|max, --memory KB.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/status_panel.h"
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
  bool maxSpeed = false;
  uint32_t memoryKb = 600;
};

bool parsePageOptions(int argc, char** argv, PageOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      error = name + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    if (name == "--script") {
      o.script = value;
      o.scripted = true;
    } else if (name == "--speed") {
      if (value != "vga" && value != "max") {
        error = "speed must be vga or max, not '" + value + "'";
        return false;
      }
      o.maxSpeed = value == "max";
    } else if (name == "--memory") {
      char* end = nullptr;
      const unsigned long kb = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || kb > 1024) {
        error = "memory must be a number of KB from 0 to 1024, not '" + value + "'";
        return false;
      }
      o.memoryKb = static_cast<uint32_t>(kb);
    } else {
      error = "unknown option '" + name + "'";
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

int main(int argc, char** argv) {
  PageOptions o;
  std::string error;
  if (!parsePageOptions(argc, argv, o, error)) return refuse(error);
  machine::ScriptParse script = machine::parseScript(o.script);
  if (!script.error.empty()) return refuse(script.error);

  // A script runs on virtual time, so that its shots are those of the headless program;
  // --speed max runs on the page's clock, so that the statistics show the real rate.
  machine::web::WebSettings settings;
  settings.time = o.maxSpeed ? machine::web::PageTime::Real
                  : o.scripted ? machine::web::PageTime::Virtual
                               : machine::web::PageTime::Frames;
  settings.paced = !o.maxSpeed;
  settings.keysFromPage = !o.scripted;
  machine::web::WebBackend backend(settings);
  machine::ScriptDriver driver(backend, std::move(script.commands), [](const std::string& name, std::string&) {
    return machine::web::keepShotInPage(name.c_str());
  });

  // A person at the page gets the host's panel (F1); the page keeps F11 and F12 for itself.
  host::StatusPanel panel(backend, false);
  machine::attach(&backend.clock(), o.scripted ? static_cast<machine::Backend*>(&driver) : &panel);
  machine::setFreeMemoryKb(o.memoryKb);
  machine::setDataDirectory(kAssetDirectory);
  machine::reset();
  machine::web::announceState("running", 0);
  if (o.scripted) driver.start();
  const int status = runDemo();
  machine::finish(status);
  machine::attach(nullptr, nullptr);
  return status;
}
