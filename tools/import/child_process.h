// Runs a piece of work that may crash, hang or run away with memory (the system's model
// readers) in a forked child under a time, memory and stack limit; its answer comes
// back as bytes, and any other end becomes a sentence instead of ending the caller.
#pragma once
#include <functional>
#include <string>

namespace lumivo_import {

struct ChildLimits {
  int seconds = 120;              // wall time, then the child is killed
  unsigned long memoryMb = 4096;  // address space (RLIMIT_AS), or resident size under a sanitizer
  unsigned long stackMb = 64;     // RLIMIT_STACK
};

struct ChildOutcome {
  enum class End { Answered, Crashed, TimedOut, OutOfMemory, Failed };
  End end = End::Failed;
  std::string answer;  // what the work returned, when Answered
  int signal = 0;      // when Crashed
  int status = 0;      // the exit status, when Failed
};

// Forks; the child sets the limits, runs `work` and sends back what it returns. The
// parent calls `waiting` about ten times a second until the child has ended.
ChildOutcome runInChild(const ChildLimits& limits, const std::function<std::string()>& work,
                        const std::function<void()>& waiting = {});

// "the reader crashed on FILE (signal N)" and its siblings, for an outcome that is not an answer.
std::string describeChildEnd(const ChildOutcome& outcome, const ChildLimits& limits, const std::string& file);

}  // namespace lumivo_import
