#include "machine/terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "machine/backend/interrupt.h"
#include "machine/backend/screen_image.h"
#include "machine/backend/seen_screen.h"
#include "machine/pc/pc_hardware.h"
#include "machine/terminal/ask_terminal.h"
#include "machine/terminal/kitty_encoder.h"
#include "machine/terminal/terminal_keys.h"

namespace machine {

namespace {

constexpr uint64_t kPresentMicros = 1000000 / 30;  // a terminal takes about 30 pictures a second
constexpr int kWaitSliceMs = 20;

// Restores the terminal from an exit path that skips finish (a signal, std::exit elsewhere).
termios* savedAtExit = nullptr;
bool kittyImagesAtExit = false;  // kitty images may be on the terminal
void restoreAtExit() {
  if (!savedAtExit) return;
  tcsetattr(STDIN_FILENO, TCSANOW, savedAtExit);
  // A picture cut off on its way (an exit while the picture's thread wrote) is ended first.
  std::string leave = "\x1b\\";
  if (kittyImagesAtExit) leave += terminal::kittyDeleteAll();
  // The alternate screen is erased, a sixel picture with it, before it is left.
  leave += "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";
  (void)!write(STDOUT_FILENO, leave.data(), leave.size());
  savedAtExit = nullptr;
  kittyImagesAtExit = false;
}

// Sixel's fallback cell when the terminal tells no size: a common 8 x 16 font.
constexpr terminal::CellPixels kUsualCell{8, 16};

void writeAll(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

bool terminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<TerminalBackend> TerminalBackend::open(bool paced, terminal::PixelChoice pixels, std::string& error) {
  if (!terminalAvailable()) {
    error = "cannot draw in the terminal: standard input and output must both be a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalBackend> backend(new TerminalBackend(paced));
  if (tcgetattr(STDIN_FILENO, &backend->saved_) != 0) {
    error = "cannot read the terminal's settings";
    return nullptr;
  }
  termios raw = backend->saved_;
  // No echo, no line editing, no signals from Ctrl+C (it arrives as a byte), reads never block.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~(IXON | ICRNL);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    error = "cannot set the terminal to raw input";
    return nullptr;
  }
  backend->raw_ = true;
  savedAtExit = &backend->saved_;
  std::atexit(restoreAtExit);
  catchInterrupts();
  // The demo's text is shown on the emulated screen; the terminal must not get it twice.
  setEchoToStandardOutput(false);
  writeAll("\x1b[?1049h\x1b[?25l");
  backend->choosePixels(pixels);
  // Also what a terminal that took no query printed of it is erased.
  writeAll("\x1b[2J");
  return backend;
}

void TerminalBackend::choosePixels(terminal::PixelChoice choice) {
  const bool multiplexer = terminal::insideMultiplexer(std::getenv("TMUX"), std::getenv("TERM"));
  terminal::TerminalAnswers answers;
  if (terminal::asksTheTerminal(choice, multiplexer)) answers = terminal::askTheTerminal();
  pendingInput_ = answers.rest;
  answeredCell_ = {answers.cellWidth, answers.cellHeight};
  protocol_ = terminal::choosePixels(choice, multiplexer, answers);
  if (protocol_ == terminal::PixelProtocol::Blocks) return;
  pixels_ = std::make_unique<terminal::PixelSender>(protocol_, writeAll);
  if (protocol_ == terminal::PixelProtocol::Kitty) kittyImagesAtExit = true;
  // Sixel images are drawn at the cursor, and the screen scrolls only if one reaches the
  // last row, which none does.
  if (protocol_ == terminal::PixelProtocol::Sixel) writeAll("\x1b[?80l");
}

TerminalBackend::TerminalBackend(bool paced) : clock_([this] { return serve(); }), paced_(paced) {}

TerminalBackend::~TerminalBackend() { restoreTerminal(); }

void TerminalBackend::restoreTerminal() {
  if (!raw_) return;
  if (pixels_) pixels_->drain();
  raw_ = false;
  restoreAtExit();
  releaseInterrupts();
  setEchoToStandardOutput(true);
}

void TerminalBackend::loopPass() {
  quit_.loopPassBegins();
  serve();
  holdWhilePaused();
  if (paced_) waitForNextRefresh();
  quit_.loopPassEnds();
}

// The machine stands still; the time spent here is left out of its clock. The host's
// view is made again when a key asks for another one.
void TerminalBackend::holdWhilePaused() {
  if (!pause_.holds()) return;
  const auto start = std::chrono::steady_clock::now();
  while (pause_.holds() && !quit_.requested()) {
    readInput();
    if (hostView().remakeWanted() && hostView().remake) hostView().remake();
    present();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    poll(&in, 1, kWaitSliceMs);
  }
  const auto held = std::chrono::steady_clock::now() - start;
  clock_.leaveOut(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(held).count()));
}

void TerminalBackend::waitForKey() {
  for (;;) {
    readInput();
    quit_.endIfRequested();
    if (keysQueued() > 0) return;
    present();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    poll(&in, 1, kWaitSliceMs);
  }
}

void TerminalBackend::finish(int /*status*/) {
  if (!raw_) return;
  present();
  restoreTerminal();
  // What the screen said last (the statistics, or a failure) stays in the terminal,
  // without the empty rows below it, and the shell's prompt starts a line of its own.
  std::string lines = textScreenLines();
  while (lines.size() >= 2 && lines[lines.size() - 2] == '\n') lines.pop_back();
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
}

uint64_t TerminalBackend::serve() {
  readInput();
  quit_.endIfRequestedBeforeTheLoop();
  const uint64_t now = clock_.nowMicros();
  if (now >= nextPresent_) {
    present();
    nextPresent_ = now + kPresentMicros;
  }
  return nextPresent_;
}

void TerminalBackend::readInput() {
  while (takeInterrupt()) quit_.request(QuitRequest::Interrupt);
  char bytes[256];
  const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
  std::string input = std::move(pendingInput_);
  pendingInput_.clear();
  if (got > 0) input.append(bytes, static_cast<size_t>(got));
  if (input.empty()) return;
  const terminal::KeyBytes keys = terminal::translateTerminalInput(input);
  for (size_t i = 0; i < keys.codes.size(); ++i) {
    const bool extended = keys.codes[i] == key::kExtended && i + 1 < keys.codes.size();
    const HostKey host = extended ? hostKeyForScanCode(keys.codes[i + 1], true) : HostKey::None;
    if (host != HostKey::None) {
      pause_.press(host);
      ++i;
    } else {
      pushKey(keys.codes[i]);
    }
  }
  if (keys.interrupt) quit_.request(QuitRequest::Interrupt);
}

void TerminalBackend::present() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) size = {25, 80, 0, 0};
  const bool inPixels = pixels_ && videoMode() == kGraphicsMode && !textOverPicture() && hostPanelLines().empty() &&
                        !hostView().cells;
  if (inPixels && !pixelsShown_) {
    writeAll("\x1b[0m\x1b[?25l\x1b[2J");
    pixelsShown_ = true;
  } else if (!inPixels && pixelsShown_) {
    writeAll(pixels_->clear());
    picture_.invalidate();
    pixelsShown_ = false;
  }
  if (inPixels)
    pixels_->offer(captureScreen(), size.ws_col, size.ws_row, cellPixels(size));
  else
    writeAll(picture_.update(size.ws_col, size.ws_row));
}

// A cell's size from the window's size in pixels where the terminal tells the kernel it, else from its answer.
terminal::CellPixels TerminalBackend::cellPixels(const winsize& size) const {
  if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row && size.ws_xpixel > 0 && size.ws_ypixel > 0)
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  if (answeredCell_.width > 0 && answeredCell_.height > 0) return answeredCell_;
  return kUsualCell;
}

}  // namespace machine
