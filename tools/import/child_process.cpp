#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVO_UNDER_ASAN 1
#endif
#endif
#ifdef LUMIVO_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace lumivo_import {

namespace {

// The first byte of what the child sends: how its work ended.
constexpr char kAnswered = 'A', kOutOfMemory = 'M', kThrew = 'T';

void writeAll(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += size_t(n);
  }
}

void limit(int resource, rlim_t value) {
  rlimit current{};
  if (::getrlimit(resource, &current) != 0) return;
  if (current.rlim_max != RLIM_INFINITY && value > current.rlim_max) value = current.rlim_max;
  current.rlim_cur = value;
  ::setrlimit(resource, &current);
}

[[noreturn]] void runChild(const ChildLimits& limits, const std::function<std::string()>& work, int out,
                           pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  // What a reader prints on its way down (an assertion's text) is not the caller's to show.
  const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) ::dup2(quiet, 1), ::dup2(quiet, 2);
  // A fault ends the child with its signal: no handler of the caller's (a sanitizer's, a
  // fuzzer's) reports it as the caller's own, and no core is dumped.
  for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU}) ::signal(s, SIG_DFL);
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
#ifdef LUMIVO_UNDER_ASAN
  __sanitizer_set_death_callback(nullptr);
#else
  limit(RLIMIT_AS, rlim_t(limits.memoryMb) << 20);
#endif
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_STACK, rlim_t(limits.stackMb) << 20);
  limit(RLIMIT_CPU, rlim_t(limits.seconds) + 1);
  std::string reply;
  try {
    reply = kAnswered + work();
  } catch (const std::bad_alloc&) {
    reply = std::string(1, kOutOfMemory);
  } catch (...) {
    reply = std::string(1, kThrew);
  }
  writeAll(out, reply);
  ::_exit(0);
}

unsigned long residentMb(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  unsigned long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (unsigned long)(::sysconf(_SC_PAGESIZE)) >> 20;
}

void drain(int fd, std::string& into) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    into.append(buffer, size_t(n));
  }
}

}  // namespace

ChildOutcome runInChild(const ChildLimits& limits, const std::function<std::string()>& work,
                        const std::function<void()>& waiting) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.status = -errno;
    return outcome;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    runChild(limits, work, fds[1], parent);
  }
  ::close(fds[1]);
  if (pid < 0) {
    outcome.status = -errno;
    ::close(fds[0]);
    return outcome;
  }
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  std::string reply;
  int status = 0;
  for (;;) {
    pollfd readable{fds[0], POLLIN, 0};
    ::poll(&readable, 1, 100);
    drain(fds[0], reply);
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    bool stop = false;
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.end = ChildOutcome::End::TimedOut;
      stop = true;
    }
#ifdef LUMIVO_UNDER_ASAN
    // A sanitizer reserves more address space than any limit, so its child is measured instead.
    if (!stop && residentMb(pid) > limits.memoryMb) {
      outcome.end = ChildOutcome::End::OutOfMemory;
      stop = true;
    }
#else
    (void)residentMb;
#endif
    if (stop) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(fds[0]);
      return outcome;
    }
    if (waiting) waiting();
  }
  drain(fds[0], reply);
  ::close(fds[0]);
  if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
    outcome.end = outcome.signal == SIGXCPU ? ChildOutcome::End::TimedOut : ChildOutcome::End::Crashed;
  } else if (WEXITSTATUS(status) == 0 && !reply.empty() && reply[0] == kAnswered) {
    outcome.end = ChildOutcome::End::Answered;
    outcome.answer = reply.substr(1);
  } else if (WEXITSTATUS(status) == 0 && !reply.empty() && reply[0] == kOutOfMemory) {
    outcome.end = ChildOutcome::End::OutOfMemory;
  } else {
    outcome.status = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace lumivo_import
