#include "machine/headless/headless_backend.h"

#include <cstdio>

#include "machine/screen_image.h"

namespace machine {

namespace {
constexpr uint8_t kSpace = 32;
constexpr uint8_t kEsc = 27;
constexpr int kScriptFailure = 2;
}  // namespace

HeadlessBackend::HeadlessBackend(std::vector<ScriptCommand> script, bool paced)
    : script_(std::move(script)), paced_(paced) {}

void HeadlessBackend::start() { runUntilFrames(); }

void HeadlessBackend::runUntilFrames() {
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
        if (!writeScreenshot(command.file, error)) {
          std::fflush(stdout);
          std::fprintf(stderr, "lumivo: shot failed: %s\n", error.c_str());
          exitProgram(kScriptFailure);
        }
        break;
      }
    }
  }
}

void HeadlessBackend::loopPass() {
  if (paced_) waitForNextRefresh();
  ++passes_;
  if (passesToGo_ > 0 && --passesToGo_ == 0) runUntilFrames();
  // Every run ends: once the script is done, the program is asked to quit.
  if (next_ >= script_.size() && passesToGo_ == 0 && keysQueued() == 0) pushKey(kEsc);
}

void HeadlessBackend::waitForKey() { pushKey(kSpace); }

}  // namespace machine
