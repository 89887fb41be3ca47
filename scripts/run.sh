#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the demo and runs it on the built-in assets.
# Extra arguments go to the program (see build/release/bin/lumivo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec build/release/bin/lumivo "$@"
