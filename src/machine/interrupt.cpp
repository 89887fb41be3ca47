#include "machine/interrupt.h"

#include <signal.h>

namespace machine {

namespace {

volatile sig_atomic_t interruptFlag = 0;
struct sigaction previousInt;
struct sigaction previousTerm;
bool caught = false;

void onInterrupt(int) { interruptFlag = 1; }

}  // namespace

void catchInterrupts() {
  if (caught) return;
  struct sigaction action{};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // A signal the shell told us to ignore (a background job's Ctrl+C) stays ignored.
  sigaction(SIGINT, nullptr, &previousInt);
  sigaction(SIGTERM, nullptr, &previousTerm);
  if (previousInt.sa_handler != SIG_IGN) sigaction(SIGINT, &action, nullptr);
  if (previousTerm.sa_handler != SIG_IGN) sigaction(SIGTERM, &action, nullptr);
  caught = true;
}

void releaseInterrupts() {
  if (!caught) return;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  caught = false;
}

bool takeInterrupt() {
  if (interruptFlag == 0) return false;
  interruptFlag = 0;
  return true;
}

}  // namespace machine
