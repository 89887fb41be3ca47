// The SIMD paths this machine can run, for tests that compare them.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/simd_path.h"

inline std::vector<raster::SimdPath> runnableSimdPaths() {
  std::vector<raster::SimdPath> paths;
  for (raster::SimdPath path : raster::kSimdPaths)
    if (raster::cpuRuns(path)) paths.push_back(path);
  return paths;
}

// Uses one path in this process and in the programs it starts, and restores the previous one.
class ScopedSimdPath {
 public:
  explicit ScopedSimdPath(raster::SimdPath path) : previous_(raster::activeSimdPath()) {
    const char* forced = std::getenv("LUMIVO_SIMD");
    if (forced) hadForced_ = true, forced_ = forced;
    raster::useSimdPath(path);
    setenv("LUMIVO_SIMD", raster::simdPathName(path), 1);
  }
  ~ScopedSimdPath() {
    raster::useSimdPath(previous_);
    if (hadForced_)
      setenv("LUMIVO_SIMD", forced_.c_str(), 1);
    else
      unsetenv("LUMIVO_SIMD");
  }
  ScopedSimdPath(const ScopedSimdPath&) = delete;
  ScopedSimdPath& operator=(const ScopedSimdPath&) = delete;

 private:
  raster::SimdPath previous_;
  bool hadForced_ = false;
  std::string forced_;
};
