#include "machine/headless/script_driver.h"

#include <cstdio>

#include "machine/pc/host_setup.h"
#include "machine/pc/program_services.h"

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
      case ScriptCommand::Shot:
      case ScriptCommand::Xray: {
        const bool shot = command.kind == ScriptCommand::Shot;
        std::string error = "not available here";
        const ShotTaker& take = shot ? takeShot_ : takeXray_;
        if (!take || !take(command.file, error)) {
          endOpenLine();
          std::fprintf(stderr, "lumivo: %s failed: %s\n", shot ? "shot" : "xray", error.c_str());
          exitProgram(kScriptFailure);
        }
        break;
      }
    }
  }
}

void ScriptDriver::finish(int status) {
  // A `frames` still counting down when the program ended is left unrun too.
  const size_t first = passesToGo_ > 0 ? next_ - 1 : next_;
  if (reportUnrun_ && first < script_.size()) {
    bool shotLeft = false;
    for (size_t i = first; i < script_.size(); ++i) shotLeft = shotLeft || script_[i].kind == ScriptCommand::Shot || script_[i].kind == ScriptCommand::Xray;
    std::fflush(stdout);
    std::fprintf(stderr, "lumivo: the program ended before script command %zu; %zu command%s not run%s\n",
                 first + 1, script_.size() - first, script_.size() - first == 1 ? " was" : "s were",
                 shotLeft ? ", among them a shot that was not taken" : "");
    if (shotLeft) setFailureStatus(kScriptFailure);
  }
  shown_.finish(status);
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
