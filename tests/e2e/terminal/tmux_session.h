// The program in a real terminal: tmux runs it in a pane of a given size, takes keys
// with send-keys and shows what the pane holds with capture-pane.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class TmuxSession {
 public:
  // The pane runs the program, then prints its exit status and whether the terminal echoes again.
  explicit TmuxSession(const std::string& arguments, int columns = 120, int rows = 40);
  ~TmuxSession() { hangUp(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  // Closes the terminal under the program: its pane's processes get SIGHUP.
  void hangUp();

  bool started() const { return started_; }
  void keys(const std::vector<std::string>& keys);
  std::string pane();
  // The pane with the colours of its cells as 24-bit colour escape codes.
  std::string paneWithColours();
  // The program the pane's shell runs (0 once it ended).
  pid_t programPid();
  bool shows(const std::string& text, int timeoutMs = 60000);

 private:
  std::string name_;
  bool started_ = false;
};

inline const char kHalfBlock[] = "\xE2\x96\x80";
