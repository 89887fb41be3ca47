#!/usr/bin/env bash
# Sets up a fresh Debian machine, then builds and runs every test twice: in the
# optimised build with warnings as errors, and under Address- and UndefinedBehaviorSanitizer;
# then builds the Debian package from the release build and checks it in a fresh root;
# then the web page built with Emscripten, in Chromium against the native program;
# then builds the fuzz targets with clang's libFuzzer, replays their corpora and past
# findings and fuzzes each for a short fixed time (LUMIVO_FUZZ_SECONDS, 12 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=N to share the machine
for preset in test asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done
echo "== Debian package"
JOBS=$jobs scripts/test-package.sh
echo "== web build and browser tests"
scripts/web.sh test
echo "== fuzz build"
cmake --preset fuzz -DLUMIVO_FUZZ_SECONDS="${LUMIVO_FUZZ_SECONDS:-12}" >/dev/null
cmake --build --preset fuzz -j"$jobs"
echo "== fuzz tests"
ctest --preset fuzz -j"$jobs"
