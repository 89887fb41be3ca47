#include "machine/backend/quit_protocol.h"

#include "machine/pc/backend_interface.h"
#include "machine/pc/program_services.h"

namespace machine {

bool QuitProtocol::pictureUp() const { return loopSeen_ || videoMode() == kGraphicsMode; }

void QuitProtocol::request(QuitRequest request) {
  if (requested_ && request == QuitRequest::Interrupt) exitProgram(0);
  requested_ = true;
  if (pictureUp() && clock_) clock_->skipWaits();
}

void QuitProtocol::loopPassEnds() {
  if (requested_ && !escQueued_) {
    pushKey(key::kEsc);
    escQueued_ = true;
  }
}

void QuitProtocol::endIfRequestedBeforeTheLoop() {
  if (requested_ && !pictureUp()) exitProgram(0);
}

void QuitProtocol::endIfRequested() {
  if (requested_) exitProgram(0);
}

}  // namespace machine
