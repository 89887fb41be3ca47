// The instruction sets the frame's hot loops are compiled for, and the one in use.
// Every path draws the same bytes; they differ only in speed. Each layer that has
// kernels says in one file which runs on which path (geometry/geometry_kernels.cpp,
// raster/raster_kernels.cpp), so a new path is one entry in each.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Simd128: 4 lanes of 32 bits, compiled for WebAssembly's SIMD in the page's vector build
// and for SSE4.1 natively, so that the native tests run the page's kernels.
enum class SimdPath : uint8_t { Portable, Simd128, Avx2, Avx512 };
constexpr SimdPath kSimdPaths[] = {SimdPath::Portable, SimdPath::Simd128, SimdPath::Avx2, SimdPath::Avx512};

const char* simdPathName(SimdPath path);
std::optional<SimdPath> simdPathNamed(std::string_view name);

// Whether this CPU (and this build) can run the path.
bool cpuRuns(SimdPath path);
// Whether the CPU compresses bytes in vectors (AVX-512 VBMI2), which one step of the
// AVX-512 path takes when it can.
bool cpuCompressesBytes();

// The path in use: chosen at the first call, the one LUMIVO_SIMD names (portable, simd128,
// avx2, avx512) or else the fastest this build runs on this CPU (natively the widest of
// avx512 and avx2; simd128 in the page's vector build). A name that is unknown or that
// this CPU cannot run is reported on stderr and ends the program with status 2.
SimdPath activeSimdPath();

// Switches the path (tests and benchmarks run each); the CPU must run it.
void useSimdPath(SimdPath path);
