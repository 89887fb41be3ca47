#include "host/backend_chain.h"

#include <cstdio>

#include "host/tour.h"

namespace host {

bool BackendChain::wrap(const Options& o, machine::Backend& shown, bool feedTour) {
  top_ = &shown;
  if (o.tour && feedTour) {
    // The tour's script is built in and always parses.
    tour_ = std::make_unique<machine::ScriptDriver>(shown, machine::parseScript(tourScript()).commands);
    top_ = tour_.get();
  }
  if (!o.record.empty()) {
    recorder_ = std::make_unique<machine::RecordingBackend>(*top_);
    std::string error;
    if (!recorder_->open(o.record, o.recordDelay, o.recordFrom, error)) {
      std::fprintf(stderr, "lumivo: --record: %s\n", error.c_str());
      return false;
    }
    top_ = recorder_.get();
  }
  return true;
}

void BackendChain::start() {
  if (tour_) tour_->start();
}

}  // namespace host
