#include "platform/simd_path.h"

#include <cstdio>
#include <cstdlib>

namespace state {
// The path in use; none until activeSimdPath() first chooses one. Read through it alone.
std::optional<SimdPath> simdPath;
}  // namespace state

namespace {

// The fastest path this build runs. Natively simd128 is only there to be tested (SSE4.1
// runs the page's vector kernels): on x86 its batch set-up is slower than the triangle
// fillers of the portable path.
SimdPath fastestPath() {
#if defined(__wasm_simd128__)
  return SimdPath::Simd128;
#else
  for (SimdPath path : {SimdPath::Avx512, SimdPath::Avx2})
    if (cpuRuns(path)) return path;
  return SimdPath::Portable;
#endif
}

SimdPath startPath() {
  const char* forced = std::getenv("LUMIVO_SIMD");
  if (forced == nullptr || *forced == '\0') return fastestPath();
  const std::optional<SimdPath> path = simdPathNamed(forced);
  if (!path) {
    std::fprintf(stderr, "lumivo: LUMIVO_SIMD=%s is not one of portable, simd128, avx2, avx512\n", forced);
    std::exit(2);
  }
  if (!cpuRuns(*path)) {
    std::fprintf(stderr, "lumivo: LUMIVO_SIMD=%s: this CPU cannot run that path\n", forced);
    std::exit(2);
  }
  return *path;
}

}  // namespace

const char* simdPathName(SimdPath path) {
  switch (path) {
    case SimdPath::Simd128: return "simd128";
    case SimdPath::Avx2: return "avx2";
    case SimdPath::Avx512: return "avx512";
    case SimdPath::Portable: break;
  }
  return "portable";
}

std::optional<SimdPath> simdPathNamed(std::string_view name) {
  for (SimdPath path : kSimdPaths)
    if (name == simdPathName(path)) return path;
  return std::nullopt;
}

bool cpuRuns(SimdPath path) {
#if defined(__x86_64__) && defined(__GNUC__)
  switch (path) {
    case SimdPath::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case SimdPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    case SimdPath::Simd128: return __builtin_cpu_supports("sse4.1");
    case SimdPath::Portable: return true;
  }
  return false;
#elif defined(__wasm_simd128__)
  return path == SimdPath::Portable || path == SimdPath::Simd128;
#else
  return path == SimdPath::Portable;
#endif
}

bool cpuCompressesBytes() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx512vbmi2");
#else
  return false;
#endif
}

SimdPath activeSimdPath() {
  if (!state::simdPath) state::simdPath = startPath();
  return *state::simdPath;
}

void useSimdPath(SimdPath path) { state::simdPath = path; }
