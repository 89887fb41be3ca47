#include "host/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "host/config_file.h"

#include "machine/backend/capture_shape.h"

namespace host {

namespace {
// raw, 4:3 or a 4:3 WIDTHxHEIGHT (capture_shape.h).
const CLI::Validator kCaptureShape(
    [](std::string& text) {
      std::string error;
      return machine::parseCaptureShape(text, error) ? std::string() : error;
    },
    "raw|4:3|WIDTHxHEIGHT");

// Every option of the command line; those that choose a kind of run (a script, the
// tour, the benchmark) are the command line's alone, the rest can be configured.
void defineOptions(CLI::App& app, Options& o) {
  app.set_version_flag("--version", std::string("lumivo ") + LUMIVO_VERSION);
  app.add_option("--backend", o.backend, "How the screen is shown: auto, window, terminal or headless")
      ->check(CLI::IsMember({"auto", "window", "terminal", "headless"}))
      ->capture_default_str();
  app.add_option("--data", o.dataDirectory, "Directory the demo reads its files from (default: the built-in assets)")
      ->check(CLI::ExistingDirectory);
  auto* script = app.add_option("--script", o.script, "Headless commands: key K; frames N; shot FILE.png");
  auto* scriptFile = app.add_option("--script-file", o.scriptFile, "Read the headless commands from a file")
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
  app.add_option("--shot-size", o.shotSize,
                 "Shape of the script's shots and of F12: raw (320 x 200, text 720 x 400; the default for shots), "
                 "4:3 (1600 x 1200, text 1440 x 1080; the default for F12) or a 4:3 WIDTHxHEIGHT")
      ->check(kCaptureShape);
  app.add_option("--shot-dir", o.shotDir,
                 "Folder of F12's screenshots (default: the desktop's pictures folder, else "
                 "$XDG_DATA_HOME/lumivo/screenshots)");
  auto* record = app.add_option("--record", o.record, "Record the screen (mode 13h) to an animated GIF file, or to an H.264 video when the name ends in .mp4");
  app.add_option("--record-size", o.recordSize,
                 "Shape of the recording: raw (320 x 200, the default of a GIF), 4:3 (1600 x 1200; for an MP4, always 4:3, 1280 x 960) or a 4:3 WIDTHxHEIGHT")
      ->check(kCaptureShape)
      ->needs(record);
  app.add_option("--record-delay", o.recordDelay,
                 "Shortest time between recorded images in centiseconds: 2, the default, is the shortest web "
                 "browsers play right; 1 keeps every 70 Hz frame; more makes smaller files")
      ->check(CLI::Range(1, 100))
      ->capture_default_str()
      ->needs(record);
  app.add_option("--record-from", o.recordFrom,
                 "Begin the recording with this pass of the frame loop (1 is the first frame after the fade-in); "
                 "0, the default, records from the start")
      ->capture_default_str()
      ->needs(record);
  auto* tour = app.add_flag("--tour", o.tour, "Play the built-in tour of the styles and keys instead of a script")
                   ->excludes(script)
                   ->excludes(scriptFile);
  auto* bench = app.add_flag("--bench", o.bench, "Measure every configuration of the demo, print a table and exit")
                    ->excludes(tour)
                    ->excludes(record);
  app.add_flag("--json", o.json, "With --bench: print the measurements as JSON")->needs(bench);
  app.add_option("--bench-frames", o.benchFrames,
                 "With --bench: frames measured per configuration, after a tenth as many of warm-up")
      ->check(CLI::Range(10u, 1000000u))
      ->capture_default_str()
      ->needs(bench);
  for (const char* name : {"--script", "--script-file", "--tour", "--bench", "--json", "--bench-frames"}) {
    app.get_option(name)->configurable(false);
  }
}

// Whether the command line alone parses: then a parse error came from the configuration file.
bool commandLineAloneParses(int argc, char** argv) {
  CLI::App app{"", "lumivo"};
  Options ignored;
  defineOptions(app, ignored);
  app.add_flag("--write-config");
  app.add_option("--config");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError&) {
    return false;
  }
  return true;
}

int writeDefaultConfig(const CLI::App& app, const std::string& path) {
  if (path.empty()) {
    std::fprintf(stderr, "lumivo: no place for the configuration file: neither XDG_CONFIG_HOME nor HOME is set\n");
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::fprintf(stderr, "lumivo: %s exists; move it away to write the defaults there\n", path.c_str());
    return 1;
  }
  std::string error;
  if (!writeConfigFile(path, defaultConfigText(app), error)) {
    std::fprintf(stderr, "lumivo: %s\n", error.c_str());
    return 1;
  }
  std::printf("lumivo: wrote every option with its default, commented out, to %s\n", path.c_str());
  return 0;
}

}  // namespace

ParsedOptions parseOptions(int argc, char** argv) {
  ParsedOptions parsed;
  CLI::App app{"lumivo: a real-time 3D rendering demo on an emulated VGA PC", "lumivo"};
  defineOptions(app, parsed.options);
  bool writeConfig = false;
  app.add_flag("--write-config", writeConfig,
               "Write the configuration file with every option at its default, commented out, and exit")
      ->configurable(false);
  const std::string defaultConfig = configFilePath();
  app.set_config("--config", defaultConfig,
                 "Read options from this file (default: $XDG_CONFIG_HOME/lumivo/lumivo.conf); the command line wins");
  app.allow_config_extras(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    parsed.exitStatus = 0;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    parsed.exitStatus = 0;
  } catch (const CLI::ParseError& e) {
    // --config given twice is itself the error: its value cannot be read then.
    const CLI::Option* configOption = app.get_option("--config");
    const std::string config = configOption->count() <= 1 ? configOption->as<std::string>() : std::string();
    if (!config.empty() && commandLineAloneParses(argc, argv)) {
      std::fprintf(stderr, "lumivo: %s: %s\n", config.c_str(), e.what());
    } else {
      std::fprintf(stderr, "lumivo: %s\nRun 'lumivo --help' for the options.\n", e.what());
    }
    parsed.exitStatus = 2;
  }
  if (!parsed.exitStatus && writeConfig) {
    parsed.exitStatus = writeDefaultConfig(app, app.get_option("--config")->as<std::string>());
  }
  return parsed;
}

}  // namespace host
