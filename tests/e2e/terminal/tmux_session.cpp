/*
 * Runs a command in a tmux pane and observes it from outside. The constructor starts a detached
 * session on a tmux server of its own, and the other methods send that server separate commands,
 * found again through name_. What the pane holds is read afresh at each call, so shows polls it
 * until the text appears or time runs out.
 */
#include "tmux_session.h"

#include <random>
#include <sstream>

#include "support/processes.h"

TmuxSession::TmuxSession(const std::string& arguments, int columns, int rows) {
  std::random_device seed;
  name_ = "lumivo-test-" + std::to_string(seed());
  // The sleep keeps the pane open after the program ends, so its last output and the EXIT line can
  // still be captured. The text reaches the outer shell as $0, which leaves its quotes and $? for
  // the pane's shell.
  const std::string command = std::string(LUMIVO_BINARY) + " " + arguments +
                              "; echo EXIT=$?; stty -a | grep -q ' echo ' && echo ECHO=on; sleep 60";
  // The tmux server lives on after the command; it must not hold the pipes the command's output is read from.
  started_ = runCommand({"sh", "-c",
                         "tmux -L " + name_ + " new-session -d -x " + std::to_string(columns) + " -y " +
                             std::to_string(rows) + " \"$0\" </dev/null >/dev/null 2>&1",
                         command})
                 .status == 0;
}

void TmuxSession::hangUp() { runCommand({"tmux", "-L", name_, "kill-server"}); }

void TmuxSession::keys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"tmux", "-L", name_, "send-keys", "-t", "0"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  runCommand(argv);
}

std::string TmuxSession::pane() { return runCommand({"tmux", "-L", name_, "capture-pane", "-p", "-t", "0"}).out; }

std::string TmuxSession::paneWithColours() {
  return runCommand({"tmux", "-L", name_, "capture-pane", "-e", "-p", "-t", "0"}).out;
}

pid_t TmuxSession::programPid() {
  std::istringstream shell(runCommand({"tmux", "-L", name_, "list-panes", "-F", "#{pane_pid}"}).out);
  pid_t pid = 0;
  // Without a pid to read, as when the server is gone, the answer is 0.
  if (!(shell >> pid)) return 0;
  std::istringstream children(readText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  pid_t child = 0;
  return children >> child ? child : 0;
}

bool TmuxSession::shows(const std::string& text, int timeoutMs) {
  return eventually([&] { return pane().find(text) != std::string::npos; }, timeoutMs, 100);
}
