// The SIMD paths this machine can run, for tests that compare them.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/simd_path.h"

inline std::vector<SimdPath> runnableSimdPaths() {
  std::vector<SimdPath> paths;
  for (SimdPath path : kSimdPaths)
    if (cpuRuns(path)) paths.push_back(path);
  return paths;
}

// Uses one path in this process and in the programs it starts, and restores the previous one.
class ScopedSimdPath {
 public:
  explicit ScopedSimdPath(SimdPath path) : previous_(activeSimdPath()) {
    const char* forced = std::getenv("LUMIVO_SIMD");
    if (forced) hadForced_ = true, forced_ = forced;
    useSimdPath(path);
    setenv("LUMIVO_SIMD", simdPathName(path), 1);
  }
  ~ScopedSimdPath() {
    useSimdPath(previous_);
    if (hadForced_)
      setenv("LUMIVO_SIMD", forced_.c_str(), 1);
    else
      unsetenv("LUMIVO_SIMD");
  }
  ScopedSimdPath(const ScopedSimdPath&) = delete;
  ScopedSimdPath& operator=(const ScopedSimdPath&) = delete;

 private:
  SimdPath previous_;
  bool hadForced_ = false;
  std::string forced_;
};
