// The configuration file of the real program: $XDG_CONFIG_HOME/lumivo/lumivo.conf (or
// ~/.config/lumivo/lumivo.conf), written with the defaults by --write-config; its
// values take effect and the command line wins over them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/processes.h"
#include "support/rgb_png.h"
#include "support/run_lumivo.h"

namespace {

namespace fs = std::filesystem;

RunResult runWith(const std::vector<std::string>& environment, const std::vector<std::string>& args) {
  std::vector<std::string> argv{LUMIVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, environment, 120);
}

const std::vector<std::string> kQuickRun = {"--backend", "headless", "--script", "frames 2"};
const std::string kOutOfMemory = "*** out of memory";

TEST(ConfigFile, WriteConfigWritesEveryOptionCommentedWithItsDefaultAndReadsBackUnchanged) {
  TempDir dir;
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.path().string()};
  const RunResult written = runWith(env, {"--write-config"});
  ASSERT_EQ(written.status, 0) << written.err;
  const fs::path file = dir.path() / "lumivo" / "lumivo.conf";
  EXPECT_NE(written.out.find(file.string()), std::string::npos) << written.out;
  const std::string text = readText(file);
  for (const std::string line : {"# backend = \"auto\"\n", "# memory = 600\n", "# speed = \"vga\"\n",
                                  "# fullscreen = false\n", "# record-delay = 2\n", "# data =\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_NE(text.find("# Free conventional memory in KB for the six 64 KB buffers\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("write-config"), std::string::npos) << text;
  // read back as it was written: the defaults, a normal run
  const RunResult run = runWith(env, kQuickRun);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find(kOutOfMemory), std::string::npos) << run.out;
  // a file that is there is never overwritten
  std::ofstream(file, std::ios::app) << "memory = 500\n";
  const RunResult again = runWith(env, {"--write-config"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find(file.string() + " exists"), std::string::npos) << again.err;
  EXPECT_EQ(readText(file), text + "memory = 500\n");
}

TEST(ConfigFile, ItsValuesTakeEffectAndTheCommandLineWins) {
  TempDir dir;
  for (const bool xdg : {true, false}) {
    SCOPED_TRACE(xdg ? "XDG_CONFIG_HOME" : "HOME");
    const fs::path home = dir.path() / (xdg ? "xdg" : "home");
    const fs::path folder = xdg ? home / "lumivo" : home / ".config" / "lumivo";
    fs::create_directories(folder);
    // too little memory for the six buffers: the start fails with its message
    std::ofstream(folder / "lumivo.conf") << "# a smaller PC\nmemory = 300\n";
    const std::vector<std::string> env =
        xdg ? std::vector<std::string>{"XDG_CONFIG_HOME=" + home.string()}
            : std::vector<std::string>{"XDG_CONFIG_HOME=", "HOME=" + home.string()};
    const RunResult small = runWith(env, kQuickRun);
    EXPECT_EQ(small.status, 1) << small.out << small.err;
    EXPECT_NE(small.out.find(kOutOfMemory), std::string::npos) << small.out;

    std::vector<std::string> overridden = kQuickRun;
    overridden.insert(overridden.end(), {"--memory", "600"});
    const RunResult enough = runWith(env, overridden);
    EXPECT_EQ(enough.status, 0) << enough.out << enough.err;
    EXPECT_EQ(enough.out.find(kOutOfMemory), std::string::npos) << enough.out;
  }
}

// Each fault names the file, the line and, where there is one, the option, in lumivo's
// words; bytes that are not text are shown escaped, never sent to the terminal.
TEST(ConfigFile, AFaultIsGivenWithTheFileTheLineAndTheOption) {
  TempDir dir;
  fs::create_directories(dir.path() / "lumivo");
  const std::string file = (dir.path() / "lumivo" / "lumivo.conf").string();
  const struct {
    std::string content;
    std::string message;  // after "lumivo: FILE"
  } cases[] = {
      // no option is within two letters of it: no suggestion
      {"colour = 3\n", ":1: 'colour' is not an option lumivo knows\n"},
      {"memry = 3\n", ":1: 'memry' is not an option lumivo knows (did you mean 'memory'?)"},
      {"# a comment\n\nmemory = lots\n", ":3: memory: 'lots' is not a whole number in decimal digits"},
      {"memory = 5000\n", ":1: memory: '5000' is not a number from 0 to 1024"},
      {"memory = 0x200\n", ":1: memory: '0x200' is not a whole number in decimal digits"},
      {"speed = \"fast\"\n", ":1: speed: 'fast' is not one of vga, max"},
      {"look = tv\n", ":1: look: 'tv' is not one of sharp, crt, square"},
      {"shot-look = sharp crt\n", ":1: shot-look: 'sharp crt' is not one of raw, sharp, crt, square"},
      {"record = x.webm\n", ":1: record: 'x.webm': recordings are written as .gif (an animated GIF) or .mp4"},
      {"script = frames 1\n", ":1: script is given on the command line only, not in the configuration file"},
      {"[section]\nmemory = 600\n", ":1: '[section]': lumivo's configuration has no sections; write each option as name = value"},
      {"memory\n", ":1: 'memory' is not a setting; write name = value"},
      {std::string("memory = 6\0" "00\n", 14), ":1: the line holds a control character ('memory = 6\\x0000')"},
      {"memory = \x1b[31m\n", ":1: the line holds a control character ('memory = \\x1b[31m')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    std::ofstream(file, std::ios::binary) << c.content;
    const RunResult run = runWith({"XDG_CONFIG_HOME=" + dir.path().string()}, kQuickRun);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("lumivo: " + file + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "an escape byte reached the terminal";
    EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos) << "the demo does not start";
  }
}

// The file is read as a script file is: a FIFO, a device or a folder is refused at once,
// at the default place too, and so is a file too large to be a configuration.
TEST(ConfigFile, OnlyASmallRegularFileIsRead) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo.conf").c_str(), 0600), 0);
  std::ofstream(dir.file("large.conf")) << std::string(70 * 1024, '#');
  const struct {
    std::vector<std::string> environment;
    std::string config;  // given with --config; empty: the default place
    std::string message;
  } cases[] = {
      {{}, dir.file("fifo.conf"), dir.file("fifo.conf") + ": cannot be read as the configuration file: not a regular file"},
      {{}, "/dev/zero", "/dev/zero: cannot be read as the configuration file: not a regular file"},
      {{}, dir.file("large.conf"), dir.file("large.conf") + ": cannot be read as the configuration file: larger than 64 KB"},
      {{}, dir.file("missing.conf"), dir.file("missing.conf") + ": cannot be read as the configuration file: No such file"},
      {{"XDG_CONFIG_HOME=" + dir.path().string()}, "",
       (dir.path() / "lumivo" / "lumivo.conf").string() + ": cannot be read as the configuration file: not a regular file"},
  };
  fs::create_directories(dir.path() / "lumivo" / "lumivo.conf");  // a folder where the file belongs
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> argv{LUMIVO_BINARY};
    if (!c.config.empty()) argv.insert(argv.end(), {"--config", c.config});
    argv.insert(argv.end(), kQuickRun.begin(), kQuickRun.end());
    const RunResult run = runCommand(argv, c.environment, 30);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("lumivo: " + c.message), std::string::npos) << run.err;
  }
  // With no file at the default place there is simply no configuration.
  const RunResult none = runWith({"XDG_CONFIG_HOME=" + dir.file("empty")}, kQuickRun);
  EXPECT_EQ(none.status, 0) << none.err;
}

// --write-config writes the --config file when one is named; it goes through a new name
// of its own, so a link or a file at "lumivo.conf.new" is left as it is, and a link at
// the name itself, even a dangling one, is never replaced.
TEST(ConfigFile, WriteConfigWritesTheNamedFileAndNeverThroughALink) {
  TempDir dir;
  const RunResult named = runWith({}, {"--config", dir.file("new.conf"), "--write-config"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(readText(dir.file("new.conf")).find("# memory = 600\n"), std::string::npos);
  const RunResult readBack = runWith({}, {"--config", dir.file("new.conf"), "--backend", "headless", "--script", "frames 2"});
  EXPECT_EQ(readBack.status, 0) << readBack.err;

  std::ofstream(dir.file("target.txt")) << "keep me\n";
  fs::create_symlink(dir.file("target.txt"), dir.file("lumivo.conf.new"));
  std::ofstream(dir.file("other.conf.new")) << "mine\n";
  for (const std::string name : {"lumivo.conf", "other.conf"}) {
    const RunResult run = runWith({}, {"--config", dir.file(name), "--write-config"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::symlink_status(dir.file(name)).type(), fs::file_type::regular) << name;
  }
  EXPECT_EQ(readText(dir.file("target.txt")), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(dir.file("lumivo.conf.new")));
  EXPECT_EQ(readText(dir.file("other.conf.new")), "mine\n");

  fs::create_symlink(dir.file("nowhere"), dir.file("dangling.conf"));
  const RunResult dangling = runWith({}, {"--config", dir.file("dangling.conf"), "--write-config"});
  EXPECT_EQ(dangling.status, 1);
  EXPECT_NE(dangling.err.find(dir.file("dangling.conf") + " exists"), std::string::npos) << dangling.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling.conf")));
  EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

// Numbers are decimal on the command line as in the file: 0x10 is not sixteen.
TEST(ConfigFile, NumbersAreDecimalDigitsOnly) {
  for (const std::vector<std::string>& option : {std::vector<std::string>{"--memory", "0x200"},
                                                {"--record-from", "0x10", "--record", "/dev/null"},
                                                {"--record-delay", "1e1", "--record", "/dev/null"}}) {
    std::vector<std::string> args = kQuickRun;
    args.insert(args.end(), option.begin(), option.end());
    const RunResult run = runWith({}, args);
    EXPECT_EQ(run.status, 2) << option[0];
    EXPECT_NE(run.err.find("lumivo: " + option[0] + ": '" + option[1] + "' is not a whole number in decimal digits"),
              std::string::npos)
        << run.err;
  }
  // Leading zeros do not make a number octal: 0600 is 600, enough for the six buffers.
  std::vector<std::string> args = kQuickRun;
  args.insert(args.end(), {"--memory", "0600"});
  const RunResult run = runWith({}, args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find(kOutOfMemory), std::string::npos) << run.out;
}

}  // namespace

TEST(ConfigFile, ALookFromTheFileTakesEffect) {
  TempDir dir;
  fs::create_directories(dir.path() / "lumivo");
  std::ofstream(dir.path() / "lumivo" / "lumivo.conf") << "shot-look = crt\nshot-size = 640x480\n";
  const RunResult run = runWith({"XDG_CONFIG_HOME=" + dir.path().string()},
                                {"--backend", "headless", "--script", "key x; frames 2; shot " + dir.file("shot.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  const RgbPng shot = readRgbPng(dir.file("shot.png"));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
  const RunResult plain = runWith({"XDG_CONFIG_HOME=" + dir.path().string()},
                                  {"--backend", "headless", "--shot-look", "raw", "--shot-size", "raw", "--script",
                                   "key x; frames 2; shot " + dir.file("plain.png")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(readIndexedPng(dir.file("plain.png")).width, 320) << "the command line wins";
}
