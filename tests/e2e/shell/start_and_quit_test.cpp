// The real program, run headless: banner, progress dots, quit keys and statistics.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/processes.h"
#include "support/run_lumivo.h"

namespace {

const char kBannerHelp[] =
    "   Runtime Controls:\n"
    "      'a' and 'z' to change object distance,\n"
    "      'd' and 'f' to change x rotation,\n"
    "      'c' and 'v' to change y rotation,\n"
    "      'spacebar' to stop all rotation,\n"
    "      'r' to use metal mapping (render style),\n"
    "      'p' to use phong plastic (render style),\n"
    "      't' to use phong texture (render style),\n"
    "      'b' to toggle bumpmapping,\n"
    "      's' to toggle polygon filling,\n"
    "      'q' or 'esc' to quit.\n\n"
    "   Press a key to start demo";

std::string statisticsOf(const std::string& out) {
  const size_t at = out.find("   Runtime Stats:\n");
  return at == std::string::npos ? std::string() : out.substr(at);
}

}  // namespace

TEST(StartAndQuit, BannerHelpPromptDotsAndStatistics) {
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("\n   Lumivo.Exe (Needs around 540 kb of free memory)\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find(std::string(kBannerHelp) + "........"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("........."), std::string::npos);
  const std::string stats = statisticsOf(run.out);
  EXPECT_NE(stats.find("      Vertices in Object        - "), std::string::npos) << run.out;
  EXPECT_NE(stats.find("\n      Faces in Object           - "), std::string::npos);
  EXPECT_NE(stats.find("\n      Average Frames Per Second - "), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "\n\n");
  EXPECT_EQ(run.out.find("nan"), std::string::npos);
  EXPECT_EQ(run.out.find("inf"), std::string::npos);
}

TEST(StartAndQuit, AKeyPressedBeforeTheLoopIsHandledInItsFirstPass) {
  // x answers the prompt; q waits through the initialisation and the fade-in.
  const RunResult run = runLumivo({"--backend", "headless", "--script", "key x; key q"});
  ASSERT_EQ(run.status, 0) << run.err;
  // One frame in under one tick of the counter.
  EXPECT_NE(run.out.find("Average Frames Per Second - 18.200000\n"), std::string::npos) << run.out;
}

TEST(StartAndQuit, QuitKeys) {
  TempDir dir;
  const struct {
    const char* key;
    bool quits;
  } cases[] = {{"q", true}, {"esc", true}, {"27", true}, {"113", true}, {"Q", false}, {"r", false}, {"0", false}};
  for (const auto& c : cases) {
    const std::string shot = dir.file(std::string("after-") + c.key + ".png");
    // The shot is taken in the pass after the key only if that key did not end the loop;
    // a shot the end of the program left untaken is a failure of the script.
    const RunResult run =
        runLumivo({"--backend", "headless", "--script", std::string("frames 2; key ") + c.key + "; frames 1; shot " + shot});
    ASSERT_EQ(run.status, c.quits ? 2 : 0) << c.key << run.err;
    EXPECT_NE(statisticsOf(run.out), "") << c.key;
    EXPECT_EQ(std::filesystem::exists(shot), !c.quits) << c.key;
    EXPECT_EQ(run.err.find("a shot that was not taken") != std::string::npos, c.quits) << c.key << run.err;
  }
}

TEST(StartAndQuit, AnExtendedKeyActsAsTwoKeysInTwoPasses) {
  TempDir dir;
  const std::string shot = dir.file("after.png");
  // 0 does nothing; the second code 113 quits in the next pass, before the shot.
  const RunResult run = runLumivo({"--backend", "headless", "--script", "frames 2; key 0; key 113; frames 2; shot " + shot});
  ASSERT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("ended before script command 4; 2 commands were not run"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_NE(statisticsOf(run.out), "");
}

TEST(StartAndQuit, VirtualTimeMakesRunsRepeatable) {
  const std::vector<std::string> args{"--backend", "headless", "--script", "frames 300; key d; frames 100"};
  const RunResult first = runLumivo(args);
  const RunResult second = runLumivo(args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  // One pass per 70 Hz refresh, counted in whole ticks of the 18.2 Hz counter.
  const std::string label = "Average Frames Per Second - ";
  const size_t at = first.out.find(label);
  ASSERT_NE(at, std::string::npos);
  const double average = std::stod(first.out.substr(at + label.size()));
  EXPECT_GT(average, 66.0);
  EXPECT_LT(average, 74.0);
}

TEST(HostOptions, BadOptionsAndScriptsExitWithStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--no-such-option"}, "--no-such-option"},
      {{"--backend", "teletype"}, "--backend"},
      {{"--speed", "warp"}, "--speed"},
      {{"--terminal-pixels", "ascii"}, "--terminal-pixels"},
      {{"--memory", "lots"}, "--memory"},
      {{"--refresh-rate", "10"}, "--refresh-rate"},
      {{"--refresh-rate", "fast"}, "--refresh-rate"},
      {{"--data", "/no/such/directory"}, "/no/such/directory"},
      {{"--script-file", "/no/such/script"}, "/no/such/script"},
      {{"--config", "a.conf", "--config", "b.conf"}, "--config"},
      {{"--backend", "headless", "--script", "key"}, "key takes one key"},
      {{"--backend", "headless", "--script", "frames 1; dance"}, "unknown command 'dance'"},
  };
  for (const auto& c : cases) {
    const RunResult run = runLumivo(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos) << "the demo must not start";
  }
}

TEST(HostOptions, HelpAndVersion) {
  const RunResult help = runLumivo({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--backend", "--data", "--script", "--script-file", "--memory", "--speed", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const RunResult version = runLumivo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("lumivo ", 0), 0u) << version.out;
}

// --help ends with the keys and two examples; each example runs as printed, from a
// shell in an empty folder without a display, and writes the file it names.
TEST(HostOptions, HelpEndsWithTheKeysAndExamplesThatRun) {
  const RunResult help = runLumivo({"--help"});
  ASSERT_EQ(help.status, 0);
  const size_t keys = help.out.find("\nKeys:\n");
  const size_t examples = help.out.find("\nExamples:\n");
  ASSERT_NE(keys, std::string::npos) << help.out;
  ASSERT_NE(examples, std::string::npos) << help.out;
  EXPECT_LT(help.out.rfind("--config"), keys) << "the keys come after every option";
  EXPECT_LT(keys, examples);
  const std::string keyText = help.out.substr(keys, examples - keys);
  for (const char* key : {"a / z", "d / f", "c / v", "space", "m or r", "phong texture", "b ", "s ", "q or Esc", "F1 ",
                          "F9 ", "F10 ", "F11", "F12"})
    EXPECT_NE(keyText.find(key), std::string::npos) << key << " is not among the keys:\n" << keyText;
  const struct {
    const char* command;
    const char* writes;
  } cases[] = {
      {"lumivo --tour --record tour.gif", "tour.gif"},
      {"lumivo --backend headless --script 'frames 100; key t; frames 50; shot textured.png'", "textured.png"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(help.out.find(std::string("\n  ") + c.command + "\n", examples), std::string::npos)
        << c.command << " is not an example:\n" << help.out.substr(examples);
    TempDir dir;
    const std::string line = "cd '" + dir.path().string() + "' && " + std::string(LUMIVO_BINARY) + (c.command + 6);
    const RunResult run = runCommand({"sh", "-c", line}, {"DISPLAY=", "WAYLAND_DISPLAY="}, 120);
    EXPECT_EQ(run.status, 0) << c.command << "\n" << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(c.writes))) << c.command << " wrote no " << c.writes;
  }
}

TEST(HostOptions, ScriptFileAndShotFailure) {
  TempDir dir;
  writeBytes(dir.file("tour.txt"), {'f', 'r', 'a', 'm', 'e', 's', ' ', '2', '\n', 'k', 'e', 'y', ' ', 'q', '\n'});
  const RunResult run = runLumivo({"--backend", "headless", "--script-file", dir.file("tour.txt")});
  EXPECT_EQ(run.status, 0) << run.err;
  const RunResult bad = runLumivo({"--backend", "headless", "--script", "frames 1; shot /no/such/dir/x.png"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("/no/such/dir/x.png"), std::string::npos) << bad.err;
}

// Standard output and error on one terminal: a notice printed while the prompt's line of
// dots is still open starts a line of its own.
TEST(HostOptions, ANoticeStartsALineOfItsOwn) {
  const RunResult run = runCommand(
      {"sh", "-c", std::string(LUMIVO_BINARY) + " --backend headless --script 'frames 1; shot /no/such/dir/x.png' 2>&1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("   Press a key to start demo........\nlumivo: shot failed: "), std::string::npos) << run.out;
}

// A script file is read only when it is a regular file of at most a megabyte: a device
// that never ends or a FIFO nobody writes to is refused at once, not read or waited on.
TEST(HostOptions, AScriptFileMustBeASmallRegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::vector<uint8_t> large((1 << 20) + 1, ';');
  writeBytes(dir.file("large.txt"), large);
  large.pop_back();
  writeBytes(dir.file("largest.txt"), large);
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {dir.file("fifo"), "not a regular file"},
      {dir.file("large.txt"), "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    const RunResult run = runLumivo({"--backend", "headless", "--script-file", c.file});
    EXPECT_EQ(run.status, 2) << c.file;
    EXPECT_NE(run.err.find("cannot read the script file '" + c.file + "': " + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Lumivo.Exe"), std::string::npos) << "the demo must not start";
  }
  // Exactly a megabyte (of empty commands) is still a script.
  const RunResult largest = runLumivo({"--backend", "headless", "--script-file", dir.file("largest.txt")});
  EXPECT_EQ(largest.status, 0) << largest.err;
}

// Commands the end of the program leaves unrun are named on standard error; the run
// still succeeds unless one of them was a shot.
TEST(HostOptions, CommandsAfterTheEndOfTheProgramAreReported) {
  const RunResult keys = runLumivo({"--backend", "headless", "--script", "frames 2; key q; frames 3; key m; key b"});
  EXPECT_EQ(keys.status, 0) << keys.err;
  EXPECT_NE(keys.err.find("lumivo: the program ended before script command 3; 3 commands were not run\n"),
            std::string::npos)
      << keys.err;
  const RunResult complete = runLumivo({"--backend", "headless", "--script", "frames 2; key m; frames 1"});
  EXPECT_EQ(complete.status, 0);
  EXPECT_EQ(complete.err, "");
}
