// The terminal backend: the emulated screen drawn in a colour terminal, keys from
// the terminal's input (F1, F2, F9 and F10 the host's), real time paced to the VGA's
// 70 Hz refresh. Mode 13h is drawn in the terminal's pixels where it has sixel or kitty
// graphics (pixel_choice.h), in half blocks otherwise and whenever text, the host's
// panel or a host's view of cells stands over the picture.
#pragma once
#include <sys/ioctl.h>
#include <termios.h>

#include <memory>
#include <string>

#include "machine/backend/pause_control.h"
#include "machine/backend/quit_protocol.h"
#include "machine/backend/serving_clock.h"
#include "machine/pc/backend_interface.h"
#include "machine/terminal/pixel_choice.h"
#include "machine/terminal/pixel_sender.h"
#include "machine/terminal/terminal_picture.h"

namespace machine {

// Whether standard input and standard output are both a terminal.
bool terminalAvailable();

class TerminalBackend : public Backend {
 public:
  // Puts the terminal into raw mode and the alternate screen; on failure returns null and says why.
  static std::unique_ptr<TerminalBackend> open(bool paced, terminal::PixelChoice pixels, std::string& error);
  ~TerminalBackend() override;

  Clock& clock() { return clock_; }
  terminal::PixelProtocol pixelProtocol() const { return protocol_; }

  void loopPass() override;
  void waitForKey() override;
  void finish(int status) override;

 private:
  explicit TerminalBackend(bool paced);

  uint64_t serve();
  void readInput();
  void present();
  void choosePixels(terminal::PixelChoice choice);
  terminal::CellPixels cellPixels(const winsize& size) const;
  void holdWhilePaused();
  void restoreTerminal();

  terminal::TerminalPicture picture_;
  terminal::PixelProtocol protocol_ = terminal::PixelProtocol::Blocks;
  std::unique_ptr<terminal::PixelSender> pixels_;   // null for blocks
  bool pixelsShown_ = false;                          // the picture on the terminal is in pixels
  terminal::CellPixels answeredCell_;                 // the cell size the terminal told
  std::string pendingInput_;                          // typed while the terminal was asked
  ServingClock clock_;
  QuitProtocol quit_{clock_};
  PauseControl pause_;
  termios saved_{};
  bool paced_;
  bool raw_ = false;
  uint64_t nextPresent_ = 0;
};

}  // namespace machine
