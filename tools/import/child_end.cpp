#include "child_process.h"

namespace lumivo_import {

std::string describeChildEnd(const ChildOutcome& outcome, const ChildLimits& limits, const std::string& file) {
  switch (outcome.end) {
    case ChildOutcome::End::Answered: return {};
    case ChildOutcome::End::Crashed:
      return "the reader crashed on " + file + " (signal " + std::to_string(outcome.signal) + ")";
    case ChildOutcome::End::TimedOut:
      return "the reader took more than " + std::to_string(limits.seconds) + " s on " + file + " and was stopped";
    case ChildOutcome::End::OutOfMemory:
      return "the reader needed more than " + std::to_string(limits.memoryMb) + " MB for " + file +
             " and was stopped";
    case ChildOutcome::End::Failed: break;
  }
  if (outcome.status < 0) return "the reader could not be started for " + file;
  return "the reader failed on " + file + " (status " + std::to_string(outcome.status) + ")";
}

}  // namespace lumivo_import
