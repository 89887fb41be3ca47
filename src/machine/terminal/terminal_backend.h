// The terminal backend: the emulated screen drawn in a colour terminal, keys from
// the terminal's input (F1, F2, F9 and F10 the host's), real time paced to the VGA's
// 70 Hz refresh.
#pragma once
#include <termios.h>

#include <memory>
#include <string>

#include "machine/backend/pause_control.h"
#include "machine/backend/quit_protocol.h"
#include "machine/backend/serving_clock.h"
#include "machine/pc/backend_interface.h"
#include "machine/terminal/terminal_picture.h"

namespace machine {

// Whether standard input and standard output are both a terminal.
bool terminalAvailable();

class TerminalBackend : public Backend {
 public:
  // Puts the terminal into raw mode and the alternate screen; on failure returns null and says why.
  static std::unique_ptr<TerminalBackend> open(bool paced, std::string& error);
  ~TerminalBackend() override;

  Clock& clock() { return clock_; }

  void loopPass() override;
  void waitForKey() override;
  void finish(int status) override;

 private:
  explicit TerminalBackend(bool paced);

  uint64_t serve();
  void readInput();
  void present();
  void holdWhilePaused();
  void restoreTerminal();

  terminal::TerminalPicture picture_;
  ServingClock clock_;
  QuitProtocol quit_{clock_};
  PauseControl pause_;
  termios saved_{};
  bool paced_;
  bool raw_ = false;
  uint64_t nextPresent_ = 0;
};

}  // namespace machine
