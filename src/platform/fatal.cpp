#include "platform/fatal.h"

#include "platform/pc.h"

namespace {

// A failed start must not look like success to a calling script.
constexpr int kFailureStatus = 1;

}  // namespace

void reportInitFailure(const char* message) {
  consolePrintf("\n%s", message);
  consolePrintf("\ninitialization failed. press a key to quit...");
  readKey();
  exitProgram(kFailureStatus);
}
