#include "host/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace host {

ParsedOptions parseOptions(int argc, char** argv) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  CLI::App app{"lumivo: a real-time 3D rendering demo on an emulated VGA PC", "lumivo"};
  app.set_version_flag("--version", std::string("lumivo ") + LUMIVO_VERSION);
  app.add_option("--backend", o.backend, "How the screen is shown: auto, window or headless")
      ->check(CLI::IsMember({"auto", "window", "headless"}))
      ->capture_default_str();
  app.add_option("--data", o.dataDirectory, "Directory the demo reads its files from (default: the built-in assets)")
      ->check(CLI::ExistingDirectory);
  auto* script = app.add_option("--script", o.script, "Headless commands: key K; frames N; shot FILE.png");
  app.add_option("--script-file", o.scriptFile, "Read the headless commands from a file")
      ->check(CLI::ExistingFile)
      ->excludes(script);
  app.add_option("--memory", o.memoryKb, "Free conventional memory in KB for the six 64 KB buffers")
      ->check(CLI::Range(0u, 1024u))
      ->capture_default_str();
  app.add_option("--speed", o.speed, "vga: one frame per 70 Hz refresh; max: as fast as possible on the real clock")
      ->check(CLI::IsMember({"vga", "max"}))
      ->capture_default_str();
  app.add_option("--scale", o.scale, "Window: starting size as a multiple of 320 x 240")->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", o.fullscreen, "Window: start in fullscreen");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    parsed.exitStatus = 0;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    parsed.exitStatus = 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "lumivo: %s\nRun 'lumivo --help' for the options.\n", e.what());
    parsed.exitStatus = 2;
  }
  return parsed;
}

}  // namespace host
