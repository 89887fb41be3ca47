#include "machine/terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "machine/backend/interrupt.h"
#include "machine/backend/seen_screen.h"
#include "machine/pc/pc_hardware.h"
#include "machine/terminal/terminal_keys.h"

namespace machine {

namespace {

constexpr uint64_t kPresentMicros = 1000000 / 30;  // a terminal takes about 30 pictures a second
constexpr int kWaitSliceMs = 20;

// Restores the terminal from an exit path that skips finish (a signal, std::exit elsewhere).
termios* savedAtExit = nullptr;
void restoreAtExit() {
  if (!savedAtExit) return;
  tcsetattr(STDIN_FILENO, TCSANOW, savedAtExit);
  const char leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  (void)!write(STDOUT_FILENO, leave, sizeof leave - 1);
  savedAtExit = nullptr;
}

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

std::unique_ptr<TerminalBackend> TerminalBackend::open(bool paced, std::string& error) {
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
  writeAll("\x1b[?1049h\x1b[?25l\x1b[2J");
  return backend;
}

TerminalBackend::TerminalBackend(bool paced) : clock_([this] { return serve(); }), paced_(paced) {}

TerminalBackend::~TerminalBackend() { restoreTerminal(); }

void TerminalBackend::restoreTerminal() {
  if (!raw_) return;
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
  if (got <= 0) return;
  const terminal::KeyBytes keys = terminal::translateTerminalInput(std::string(bytes, static_cast<size_t>(got)));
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
  writeAll(picture_.update(size.ws_col, size.ws_row));
}

}  // namespace machine
