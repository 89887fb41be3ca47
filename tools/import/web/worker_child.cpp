// In the page the whole importer runs in a worker of its own, which the page ends when
// it traps or takes too long: that worker is the child process. Here the work runs in
// place, and what it throws becomes the outcome a child's end would have been.
#include <new>

#include "child_process.h"

namespace lumivo_import {

ChildOutcome runInChild(const ChildLimits&, const std::function<std::string()>& work, const std::function<void()>&) {
  ChildOutcome outcome;
  try {
    outcome.answer = work();
    outcome.end = ChildOutcome::End::Answered;
  } catch (const std::bad_alloc&) {
    outcome.end = ChildOutcome::End::OutOfMemory;
  } catch (...) {
    outcome.end = ChildOutcome::End::Failed;
    outcome.status = 1;
  }
  return outcome;
}

}  // namespace lumivo_import
