// The configuration file of the real program: $XDG_CONFIG_HOME/lumivo/lumivo.conf (or
// ~/.config/lumivo/lumivo.conf), written with the defaults by --write-config; its
// values take effect and the command line wins over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/processes.h"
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

TEST(ConfigFile, AFileWithAnUnknownNameOrABadValueIsAUsageErrorNamingTheFile) {
  TempDir dir;
  fs::create_directories(dir.path() / "lumivo");
  const std::string file = (dir.path() / "lumivo" / "lumivo.conf").string();
  for (const std::string content : {"colour = 3\n", "memory = lots\n", "speed = \"fast\"\n"}) {
    SCOPED_TRACE(content);
    std::ofstream(file) << content;
    const RunResult run = runWith({"XDG_CONFIG_HOME=" + dir.path().string()}, kQuickRun);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("lumivo: " + file + ": "), std::string::npos) << run.err;
  }
}

}  // namespace
