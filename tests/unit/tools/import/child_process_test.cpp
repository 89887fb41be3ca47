// Work run in a child under limits: its answer comes back, and a crash, a hang, a
// runaway allocation or a deep recursion becomes an outcome with its sentence.
#include "import/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using lumivo_import::ChildLimits;
using lumivo_import::ChildOutcome;

int deeper(int depth) {
  volatile char frame[1024];
  std::memset(const_cast<char*>(frame), depth & 0xff, sizeof frame);
  return depth > 0 ? deeper(depth - 1) + frame[7] : frame[3];
}

TEST(ChildProcess, EachEndOfTheWorkIsAnOutcomeWithItsSentence) {
  const struct {
    const char* what;
    std::function<std::string()> work;
    ChildOutcome::End end;
    std::string says;
    int seconds = 60;  // a second for the work that never ends, else plenty
  } cases[] = {
      {"an answer", [] { return std::string("made\0it", 7); }, ChildOutcome::End::Answered, ""},
      {"a fault", [] { ::raise(SIGSEGV); return std::string(); }, ChildOutcome::End::Crashed,
       "the reader crashed on m.ply (signal 11)"},
      {"an abort", []() -> std::string { std::abort(); }, ChildOutcome::End::Crashed,
       "the reader crashed on m.ply (signal 6)"},
      {"a wait for ever", [] { for (;;) ::pause(); return std::string(); }, ChildOutcome::End::TimedOut,
       "the reader took more than 1 s on m.ply and was stopped", 1},
      {"a busy loop", [] {
         volatile unsigned turns = 0;
         for (;;) turns = turns + 1u;
         return std::string();
       },
       ChildOutcome::End::TimedOut, "the reader took more than 1 s on m.ply and was stopped", 1},
      {"a runaway allocation", [] {
         std::vector<std::unique_ptr<char[]>> blocks;
         for (;;) {
           blocks.emplace_back(new char[64 << 20]);
           std::memset(blocks.back().get(), 1, 64 << 20);
         }
         return std::string();
       }, ChildOutcome::End::OutOfMemory, "the reader needed more than 1024 MB for m.ply and was stopped"},
      {"a recursion past the stack", [] { return std::to_string(deeper(1 << 20)); }, ChildOutcome::End::Crashed,
       "the reader crashed on m.ply (signal 11)"},
      {"an exit", []() -> std::string { ::_exit(3); }, ChildOutcome::End::Failed,
       "the reader failed on m.ply (status 3)"},
  };
  ChildLimits limits;
  limits.memoryMb = 1024;
  limits.stackMb = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    limits.seconds = c.seconds;
    const ChildOutcome outcome = lumivo_import::runInChild(limits, c.work);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(lumivo_import::describeChildEnd(outcome, limits, "m.ply"), c.says);
    if (c.end == ChildOutcome::End::Answered) {
      EXPECT_EQ(outcome.answer, std::string("made\0it", 7));
    }
  }
}

TEST(ChildProcess, TheCallerHearsWhileTheChildWorksAndTheAnswerMayBeLarge) {
  int calls = 0;
  const ChildOutcome outcome = lumivo_import::runInChild(
      ChildLimits{}, [] {
        ::usleep(400000);
        return std::string(3 << 20, 'x');  // more than a pipe holds at once
      },
      [&] { ++calls; });
  ASSERT_EQ(outcome.end, ChildOutcome::End::Answered);
  EXPECT_EQ(outcome.answer, std::string(3 << 20, 'x'));
  EXPECT_GE(calls, 1);
}

}  // namespace
