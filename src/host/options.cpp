#include "host/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

#include "host/config_file.h"
#include "host/config_reader.h"
#include "host/view_link.h"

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

// Whole numbers are written in decimal: "0x200" is refused rather than read as hexadecimal,
// and leading zeros do not make a number octal.
const CLI::Validator kDecimal(
    [](std::string& text) {
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return "'" + quotable(text) + "' is not a whole number in decimal digits";
      }
      text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
      return std::string();
    },
    "DIGITS");

// A recording is written as a GIF or an MP4; a name ending in any other extension is
// refused rather than given a GIF. A name without one (a device such as /dev/null) gets a GIF.
const CLI::Validator kRecordingName(
    [](std::string& name) {
      std::string extension = std::filesystem::path(name).extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension.empty() || extension == ".gif" || extension == ".mp4") return std::string();
      return "'" + quotable(name) + "': recordings are written as .gif (an animated GIF) or .mp4 (an H.264 video), not as " +
             std::filesystem::path(name).extension().string();
    },
    "FILE.gif|FILE.mp4");

// A view as a link's fragment writes it (view_link.h).
const CLI::Validator kViewLink(
    [](std::string& text) {
      std::string error;
      return parseViewLink(text, error) ? std::string() : error;
    },
    "NAME=VALUE&...");

// An option whose words stand for values: the check refuses any other word (with the
// list of words in its message), then the word becomes its value, here and only here.
template <typename Value, size_t N>
CLI::Option* addWordOption(CLI::App& app, const std::string& name, Value& value, const NamedValue<Value> (&words)[N],
                           const std::string& description) {
  return app
      .add_option_function<std::string>(
          name, [&value, &words](const std::string& word) { value = *valueOfWord(words, word); }, description)
      ->check(CLI::IsMember(wordsOf(words)))
      ->default_str(wordOf(words, value));
}

// A capture shape, checked by kCaptureShape before it is parsed into the options.
CLI::Option* addShapeOption(CLI::App& app, const std::string& name, std::optional<machine::CaptureShape>& shape,
                            const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&shape](const std::string& text) {
            std::string ignored;
            shape = machine::parseCaptureShape(text, ignored);
          },
          description)
      ->check(kCaptureShape);
}

// Every option of the command line; those that choose a kind of run (a script, the
// tour, the benchmark) are the command line's alone, the rest can be configured.
void defineOptions(CLI::App& app, Options& o) {
  app.set_version_flag("--version", std::string("lumivo ") + LUMIVO_VERSION);
  addWordOption(app, "--backend", o.backend, kBackendWords,
                "How the screen is shown: auto, window, terminal or headless");
  app.add_option("--data", o.dataDirectory, "Directory the demo reads its files from (default: the built-in assets)")
      ->check(CLI::ExistingDirectory);
  auto* script = app.add_option("--script", o.script, "Headless commands: key K; frames N; shot FILE.png");
  auto* scriptFile = app.add_option("--script-file", o.scriptFile, "Read the headless commands from a file")
      ->check(CLI::ExistingFile)
      ->excludes(script);
  app.add_option("--view", o.view,
                 "Start the frame loop in this view, as the web page's address keeps it: "
                 "style=plastic|metal|texture&bump=0|1&fill=0|1&rotate=0|1&distance=200..2000"
                 "&speedX=-25..25&speedY=-25..25&angleX=0..511&angleY=0..511, any of them (the rest as usual); "
                 "the angles are those of the first frame")
      ->check(kViewLink);
  app.add_option("--memory", o.memoryKb, "Free conventional memory in KB for the six 64 KB buffers")
      ->check(kDecimal)
      ->check(CLI::Range(0u, 1024u))
      ->capture_default_str();
  addWordOption(app, "--speed", o.speed, kSpeedWords,
                "vga: one frame per 70 Hz refresh; max: as fast as possible on the real clock");
  app.add_option("--scale", o.scale, "Window: starting size as a multiple of 320 x 240")
      ->check(kDecimal)
      ->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", o.fullscreen, "Window: start in fullscreen");
  app.add_option("--refresh-rate", o.refreshRate,
                 "Window: the display's refresh rate in Hz, where it says none or a wrong one (default: what the "
                 "display says, else 60); the window shows each refresh the last frame drawn before it")
      ->check(kDecimal)
      ->check(CLI::Range(24, 500));
  app.add_option("--present-log", o.presentLog,
                 "Window: write a line per picture shown (microseconds, frame-loop pass) to this file, to see "
                 "how evenly the frames reach the display");
  addWordOption(app, "--terminal-pixels", o.terminalPixels, kTerminalPixelWords,
                "Terminal: how the picture is drawn: auto (sixel or kitty graphics where the terminal answers it "
                "has them, else half blocks), sixel, kitty or blocks");
  addShapeOption(app, "--shot-size", o.shotSize,
                 "Shape of the script's shots and of F12: raw (320 x 200, text 720 x 400; the default for shots), "
                 "4:3 (1600 x 1200, text 1440 x 1080; the default for F12) or a 4:3 WIDTHxHEIGHT");
  app.add_option("--shot-dir", o.shotDir,
                 "Folder of F12's screenshots (default: the desktop's pictures folder, else "
                 "$XDG_DATA_HOME/lumivo/screenshots)");
  auto* record = app.add_option("--record", o.record, "Record the screen (mode 13h) to an animated GIF file, or to an H.264 video when the name ends in .mp4")
                     ->check(kRecordingName);
  addShapeOption(app, "--record-size", o.recordSize,
                 "Shape of the recording: raw (320 x 200, the default of a GIF), 4:3 (1600 x 1200; for an MP4, always 4:3, 1280 x 960) or a 4:3 WIDTHxHEIGHT")
      ->needs(record);
  app.add_option("--record-delay", o.recordDelay,
                 "Shortest time between recorded images in centiseconds: 2, the default, is the shortest web "
                 "browsers play right; 1 keeps every 70 Hz frame; more makes smaller files")
      ->check(kDecimal)
      ->check(CLI::Range(1, 100))
      ->capture_default_str()
      ->needs(record);
  app.add_option("--record-from", o.recordFrom,
                 "Begin the recording with this pass of the frame loop (1 is the first frame after the fade-in); "
                 "0, the default, records from the start")
      ->check(kDecimal)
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
      ->check(kDecimal)
      ->check(CLI::Range(10u, 1000000u))
      ->capture_default_str()
      ->needs(bench);
  for (const char* name : {"--script", "--script-file", "--view", "--tour", "--bench", "--json", "--bench-frames"}) {
    app.get_option(name)->configurable(false);
  }
}

int writeDefaultConfig(const CLI::App& app, const std::string& path) {
  if (path.empty()) {
    std::fprintf(stderr, "lumivo: no place for the configuration file: neither XDG_CONFIG_HOME nor HOME is set\n");
    return 2;
  }
  std::error_code ec;
  // Whatever is at the name, a dangling link too, stays as it is.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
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

// The end of --help: the keys, then two runs to start from.
constexpr const char* kHelpFooter =
    "\nKeys:\n"
    "  a / z         object farther / nearer\n"
    "  d / f, c / v  x, y rotation speed up / down\n"
    "  space         stop / resume the rotation\n"
    "  p, m or r, t  phong plastic, metal, phong texture\n"
    "  b             bump mapping on / off\n"
    "  s             filled polygons / vertex dots\n"
    "  q or Esc      quit and show the statistics\n"
    "  F1 help panel, F9 pause, F10 one frame while paused (window and terminal);\n"
    "  F2 the next X-ray view of the frame, then none (window and terminal);\n"
    "  F11 or Alt+Enter fullscreen, F12 screenshot (window)\n"
    "\nExamples:\n"
    "  lumivo --tour --record tour.gif\n"
    "      play the built-in tour of the styles and keys, and record it\n"
    "  lumivo --backend headless --script 'frames 100; key t; frames 50; shot textured.png'\n"
    "      no screen: 100 frames, phong texture, 50 more, then a picture of the screen\n";

constexpr const char* kConfigHelp =
    "Read options from this file (default: $XDG_CONFIG_HOME/lumivo/lumivo.conf); the command line wins";
constexpr const char* kWriteConfigHelp =
    "Write the configuration file (the --config file, else the default one) with every option at its default, "
    "commented out, and exit";

// The options of the command line, and a --config and --write-config beside them.
struct CommandLine {
  CLI::App app{"lumivo: a real-time 3D rendering demo on an emulated VGA PC", "lumivo"};
  std::string config;
  bool writeConfig = false;
  explicit CommandLine(Options& options) {
    app.footer(kHelpFooter);
    defineOptions(app, options);
    app.add_flag("--write-config", writeConfig, kWriteConfigHelp)->configurable(false);
    app.add_option("--config", config, kConfigHelp)->configurable(false);
  }
};

// The closest option name within two edits, for "did you mean".
std::string closestName(const CLI::App& app, const std::string& name) {
  std::string best;
  size_t bestDistance = 3;
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_configurable() || option->get_lnames().empty()) continue;
    const std::string& candidate = option->get_lnames().front();
    std::vector<size_t> row(candidate.size() + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= name.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= candidate.size(); ++j) {
        const size_t above = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (name[i - 1] == candidate[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    if (row.back() < bestDistance) {
      bestDistance = row.back();
      best = candidate;
    }
  }
  return best;
}

// What is wrong with one value, in lumivo's words: the option's checks are tried on it alone.
std::string valueFault(const std::string& name, const std::string& value) {
  Options ignored;
  CommandLine one(ignored);
  const std::string argument = "--" + name + "=" + value;
  const char* argv[] = {"lumivo", argument.c_str()};
  try {
    one.app.parse(2, argv);
  } catch (const CLI::ValidationError& e) {
    std::string why = e.what();
    const std::string prefix = "--" + name + ": ";
    if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
    std::smatch range;
    if (std::regex_match(why, range, std::regex("Value .* not in range (\\S+) to (\\S+)"))) {
      return "'" + quotable(value) + "' is not a number from " + range[1].str() + " to " + range[2].str();
    }
    if (std::regex_match(why, range, std::regex(".* not in \\{(.*)\\}"))) {
      std::string choices = range[1].str();
      for (size_t comma = choices.find(','); comma != std::string::npos; comma = choices.find(',', comma + 2)) {
        choices.replace(comma, 1, ", ");
      }
      return "'" + quotable(value) + "' is not one of " + choices;
    }
    if (why.rfind("Directory does not exist", 0) == 0) return "'" + quotable(value) + "' is not a folder";
    return why;  // the program's own checks word their faults themselves
  } catch (const CLI::ConversionError&) {
    return "'" + quotable(value) + "' is not a value " + name + " takes";
  } catch (const CLI::ArgumentMismatch&) {
    return "'" + quotable(value) + "' is not a value " + name + " takes";
  } catch (const CLI::ParseError&) {
    // a combination with options not given here (--record-delay needs --record): judged with them
  }
  return {};
}

// The configuration's settings as arguments placed before the command line's own, for
// every option the command line does not give; empty with `fault` set when one is wrong.
std::vector<std::string> configArguments(const CLI::App& commandLine, const ConfigRead& read, std::string& fault) {
  std::vector<std::string> arguments;
  for (const ConfigSetting& setting : read.settings) {
    const std::string at = ":" + std::to_string(setting.line) + ": ";
    const CLI::Option* option = commandLine.get_option_no_throw("--" + setting.name);
    if (!option || option->get_lnames().empty() || option->get_lnames().front() != setting.name) {
      const std::string closest = closestName(commandLine, setting.name);
      fault = at + "'" + quotable(setting.name) + "' is not an option lumivo knows" +
              (closest.empty() ? "" : " (did you mean '" + closest + "'?)");
      return {};
    }
    if (!option->get_configurable() || option == commandLine.get_help_ptr() || setting.name == "version") {
      fault = at + setting.name + " is given on the command line only, not in the configuration file";
      return {};
    }
    if (option->count() > 0) continue;  // the command line wins
    const std::string why = valueFault(setting.name, setting.value);
    if (!why.empty()) {
      fault = at + setting.name + ": " + why;
      return {};
    }
    arguments.push_back("--" + setting.name + "=" + setting.value);
  }
  return arguments;
}


}  // namespace

ParsedOptions parseOptions(int argc, char** argv) {
  ParsedOptions parsed;
  // The command line alone first: its faults are its own, and it says which file to read.
  Options commandLineOnly;
  CommandLine first(commandLineOnly);
  try {
    first.app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", first.app.help().c_str());
    parsed.exitStatus = 0;
    return parsed;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    parsed.exitStatus = 0;
    return parsed;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "lumivo: %s\nRun 'lumivo --help' for the options.\n", quotable(e.what(), kLongestMessage).c_str());
    parsed.exitStatus = 2;
    return parsed;
  }
  const bool configGiven = !first.config.empty();
  const std::string configPath = configGiven ? first.config : configFilePath();
  if (first.writeConfig) {
    parsed.exitStatus = writeDefaultConfig(first.app, configPath);
    return parsed;
  }

  std::vector<std::string> arguments;
  if (!configPath.empty()) {
    const ConfigRead read = readConfigFile(configPath, configGiven);
    std::string fault;
    if (read.error.empty()) arguments = configArguments(first.app, read, fault);
    if (!read.error.empty() || !fault.empty()) {
      std::fprintf(stderr, "lumivo: %s\n", read.error.empty() ? (configPath + fault).c_str() : read.error.c_str());
      parsed.exitStatus = 2;
      return parsed;
    }
  }
  CommandLine second(parsed.options);
  std::vector<const char*> all{argv[0]};
  for (const std::string& argument : arguments) all.push_back(argument.c_str());
  for (int k = 1; k < argc; ++k) all.push_back(argv[k]);
  try {
    second.app.parse(static_cast<int>(all.size()), all.data());
  } catch (const CLI::ParseError& e) {
    // The command line alone parsed: the fault lies in what the file adds to it.
    std::fprintf(stderr, "lumivo: %s: %s\n", configPath.c_str(), quotable(e.what(), kLongestMessage).c_str());
    parsed.exitStatus = 2;
  }
  return parsed;
}

}  // namespace host
