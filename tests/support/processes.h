// Other programs in end-to-end tests: short commands run to their end, and programs
// left running in the background (a virtual display, the program under test).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_lumivo.h"

// Whether a program of this name is on the PATH.
bool onPath(const std::string& program);

// Runs argv[0] (looked up on the PATH) with these NAME=VALUE settings added to the
// environment, standard input closed; killed after the timeout.
RunResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                     int timeoutSeconds = 30);

// A program started in the background, with its standard output and error in files and
// SIGINT, SIGTERM and SIGHUP at their defaults; killed when the object goes if still running.
class BackgroundProcess {
 public:
  struct Setup {
    std::vector<std::string> environment;  // NAME=VALUE added to this process's environment
    std::filesystem::path directory;       // the working directory; empty: this process's
    std::filesystem::path outFile = "/dev/null";
    std::filesystem::path errFile = "/dev/null";
    int descriptor3 = -1;  // an open file descriptor of this process that the program gets as its descriptor 3
  };
  BackgroundProcess(const std::vector<std::string>& argv, const Setup& setup);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int number);
  // The exit status once it ended within the timeout (-1 when a signal ended it); nothing while it runs.
  std::optional<int> waitForExit(int timeoutMs);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Polls until the condition holds or the timeout passes; returns whether it held.
template <typename Condition>
bool eventually(Condition condition, int timeoutMs, int pollMs = 50) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

// The whole text of a file (empty when it cannot be read).
std::string readText(const std::filesystem::path& path);
