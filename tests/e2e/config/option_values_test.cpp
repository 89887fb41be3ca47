// The options whose words become values when they are read: each word of the command
// line or of the configuration file gives its own value, and no option given keeps the
// defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "support/run_lumivo.h"

namespace {

// The tests pass their words through here to host::parseOptions and compare the options that come
// back. The program name goes in front as argv[0], and a null pointer ends argv without being
// counted, so parse({}) passes a count of 1. The pointers refer to this function's own copy of the
// words, which lives until the call has returned.
host::ParsedOptions parse(std::vector<std::string> words) {
  words.insert(words.begin(), "lumivo");
  std::vector<char*> argv;
  // Pointers are taken only after the insert above, which may move the strings and would leave
  // earlier pointers dangling.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return host::parseOptions(static_cast<int>(words.size()), argv.data());
}

struct WordCase {
  std::vector<std::string> words;
  host::BackendChoice backend;
  host::Speed speed;
};

TEST(OptionValues, EachWordOfBackendAndSpeedGivesItsValue) {
  using host::BackendChoice;
  using host::Speed;
  // The empty row pins the defaults, Auto and Vga. The others cover both spellings, "--backend
  // window" and "--backend=headless", and the second shows that naming one option leaves the other
  // at its default.
  const WordCase cases[] = {
      {{}, BackendChoice::Auto, Speed::Vga},
      {{"--backend", "window"}, BackendChoice::Window, Speed::Vga},
      {{"--backend", "terminal", "--speed", "max"}, BackendChoice::Terminal, Speed::Max},
      {{"--backend=headless", "--speed=vga"}, BackendChoice::Headless, Speed::Vga},
  };
  for (const WordCase& c : cases) {
    const host::ParsedOptions parsed = parse(c.words);
    // A set exitStatus stops the test before any option is compared.
    ASSERT_FALSE(parsed.exitStatus) << testing::PrintToString(c.words);
    EXPECT_EQ(parsed.options.backend, c.backend) << testing::PrintToString(c.words);
    EXPECT_EQ(parsed.options.speed, c.speed) << testing::PrintToString(c.words);
  }
}

TEST(OptionValues, EachWordOfTerminalPixelsGivesItsValueAlsoFromTheConfigurationFile) {
  using host::TerminalPixels;
  // The last row asks for auto by name and must give the same value as no option.
  const struct {
    std::vector<std::string> words;
    TerminalPixels pixels;
  } cases[] = {
      {{}, TerminalPixels::Auto},
      {{"--terminal-pixels", "sixel"}, TerminalPixels::Sixel},
      {{"--terminal-pixels=kitty"}, TerminalPixels::Kitty},
      {{"--terminal-pixels", "blocks"}, TerminalPixels::Blocks},
      {{"--terminal-pixels", "auto"}, TerminalPixels::Auto},
  };
  for (const auto& c : cases) {
    const host::ParsedOptions parsed = parse(c.words);
    ASSERT_FALSE(parsed.exitStatus) << testing::PrintToString(c.words);
    EXPECT_EQ(parsed.options.terminalPixels, c.pixels) << testing::PrintToString(c.words);
  }
  TempDir dir;
  const std::string file = (dir.path() / "lumivo.conf").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before parse reads it.
  std::ofstream(file) << "terminal-pixels = \"blocks\"\n";
  EXPECT_EQ(parse({"--config", file}).options.terminalPixels, TerminalPixels::Blocks);
  EXPECT_EQ(parse({"--config", file, "--terminal-pixels", "sixel"}).options.terminalPixels, TerminalPixels::Sixel);
}

TEST(OptionValues, CaptureShapesAreParsedOnceIntoTheOptions) {
  const host::ParsedOptions none = parse({});
  ASSERT_FALSE(none.exitStatus);
  // Without its option a size stays empty rather than holding some default shape.
  EXPECT_FALSE(none.options.shotSize);
  EXPECT_FALSE(none.options.recordSize);

  const host::ParsedOptions given = parse({"--shot-size", "640x480", "--record", "a.gif", "--record-size", "4:3"});
  ASSERT_FALSE(given.exitStatus);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(given.options.shotSize, (machine::CaptureShape{false, 640, 480}));
  EXPECT_EQ(given.options.recordSize, machine::kFourThreeCapture);

  EXPECT_EQ(parse({"--shot-size", "raw"}).options.shotSize, machine::kRawCapture);
}

TEST(OptionValues, TheConfigurationFileGivesTheSameValuesAndTheCommandLineWins) {
  TempDir dir;
  const std::string file = (dir.path() / "lumivo.conf").string();
  std::ofstream(file) << "backend = \"terminal\"\nspeed = \"max\"\nshot-size = \"4:3\"\n";
  const host::ParsedOptions fromFile = parse({"--config", file});
  ASSERT_FALSE(fromFile.exitStatus);
  EXPECT_EQ(fromFile.options.backend, host::BackendChoice::Terminal);
  EXPECT_EQ(fromFile.options.speed, host::Speed::Max);
  EXPECT_EQ(fromFile.options.shotSize, machine::kFourThreeCapture);

  // Both words contradict the file. Since vga is also the default speed, this shows that a default
  // value given on the command line still replaces the file's max.
  const host::ParsedOptions overridden = parse({"--config", file, "--backend", "headless", "--speed", "vga"});
  ASSERT_FALSE(overridden.exitStatus);
  EXPECT_EQ(overridden.options.backend, host::BackendChoice::Headless);
  EXPECT_EQ(overridden.options.speed, host::Speed::Vga);
}

}  // namespace
