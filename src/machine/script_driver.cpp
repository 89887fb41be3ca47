#include "machine/script_driver.h"

#include <cstdio>

#include "machine/program_services.h"

namespace machine {
namespace {
constexpr int kScriptFailure = 2;
}  // namespace

void ScriptDriver::runUntilFrames() {
  while (next_ < script_.size() && passesToGo_ == 0) {
    const ScriptCommand& command = script_[next_++];
    switch (command.kind) {
      case ScriptCommand::Key:
        pushKey(static_cast<uint8_t>(command.value));
        break;
      case ScriptCommand::Frames:
        passesToGo_ = command.value;
        break;
      case ScriptCommand::Shot: {
        std::string error;
        if (!takeShot_(command.file, error)) {
          std::fflush(stdout);
          std::fprintf(stderr, "lumivo: shot failed: %s\n", error.c_str());
          exitProgram(kScriptFailure);
        }
        break;
      }
    }
  }
}

void ScriptDriver::loopPass() {
  shown_.loopPass();
  if (passesToGo_ > 0 && --passesToGo_ == 0) runUntilFrames();
  // At the end of the script the program is asked to quit, once.
  if (!quitQueued_ && next_ >= script_.size() && passesToGo_ == 0 && keysQueued() == 0) {
    pushKey(key::kEsc);
    quitQueued_ = true;
  }
}

}  // namespace machine
