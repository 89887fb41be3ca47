#!/usr/bin/env bash
# A longer fuzzing run than the test command's: every fuzz target (or the ones named)
# for SECONDS each, one after the other, on the fuzz preset's build.
#   scripts/fuzz.sh [SECONDS] [mesh_files|image_files|script|options|frame|import_model|import_image ...]
# New inputs go to build/fuzz/tests/fuzz/found/TARGET; a finding is written to
# build/fuzz/tests/fuzz/findings/TARGET/crash-... and is kept as a regression by copying
# it to tests/fuzz/regressions/TARGET/ (replayed by every test run from then on) once it is
# fixed; until then it waits in tests/fuzz/open/TARGET/, which nothing replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(mesh_files image_files script options frame import_model import_image)
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
# Leaks inside the system's Assimp are not the importer's (tests/fuzz/lsan_suppressions.txt).
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan_suppressions.txt
status=0
for target in "${targets[@]}"; do
  case $target in
    mesh_files) max_len=40000 ;; image_files | script) max_len=4096 ;; options) max_len=512 ;; frame) max_len=28000 ;;
    import_model | import_image) max_len=8192 ;;
    *) echo "unknown fuzz target '$target'" >&2; exit 2 ;;
  esac
  mask=1
  [[ $target == options ]] && mask=3  # its parser prints a message for nearly every input
  inputs=(tests/fuzz/corpus/"$target")
  [[ -d tests/fuzz/regressions/$target ]] && inputs+=(tests/fuzz/regressions/"$target")
  found=build/fuzz/tests/fuzz/found/$target findings=build/fuzz/tests/fuzz/findings/$target
  mkdir -p "$found" "$findings"
  echo "== fuzz_$target for $seconds s"
  build/fuzz/bin/"fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=$mask -print_final_stats=1 -artifact_prefix="$findings/" "$found" "${inputs[@]}" || status=1
done
exit $status
