#!/usr/bin/env bash
# Two commits measured in one run: release builds of both, then on each SIMD path the CPU
# runs, `lumivo --bench --json` of the one and then the other, ROUNDS times, on one pinned
# core; per path a table of each configuration's median frame time before and after, their
# ratio and the per-stage split of both (bench/before_after_report.py).
# Usage: bench/before_after.sh [--json FILE] [--markdown FILE] BASE [AFTER]
#   BASE, AFTER: commits (AFTER: HEAD; uncommitted changes are not measured).
#   ROUNDS: default 5; FRAMES: --bench-frames, default 2000; CORE: default 2;
#   PATHS: default "portable simd128 avx2 avx512", of which those the CPU runs;
#   BUILDS: where the builds are kept by commit id, default build/before-after;
#   JOBS: build jobs, default 4; KEEP=1: keep the rounds' JSON (the folder is printed).
set -euo pipefail
usage="usage: bench/before_after.sh [--json FILE] [--markdown FILE] BASE [AFTER]"
root=$(cd "$(dirname "$0")/.." && pwd)
json_out='' markdown_out=''
while (($#)); do
  case $1 in
    --json) json_out=${2:?$usage}; shift 2 ;;
    --markdown) markdown_out=${2:?$usage}; shift 2 ;;
    -h|--help) echo "$usage"; exit 0 ;;
    -*) echo "before_after: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
(($# == 1 || $# == 2)) || { echo "$usage" >&2; exit 2; }
rounds=${ROUNDS:-5} frames=${FRAMES:-2000} core=${CORE:-2}
paths=${PATHS:-portable simd128 avx2 avx512}
builds=${BUILDS:-$root/build/before-after}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "before_after: ROUNDS=$rounds is not a count of rounds" >&2; exit 2; }
[[ $frames =~ ^[0-9]+$ ]] || { echo "before_after: FRAMES=$frames is not a count of frames" >&2; exit 2; }
commit_of() {
  git -C "$root" rev-parse --verify --quiet "$1^{commit}" || { echo "before_after: $1 is not a commit" >&2; exit 2; }
}
before=$(commit_of "$1")
after=$(commit_of "${2:-HEAD}")
[[ -n $(git -C "$root" status --porcelain --untracked-files=no) && $# == 1 ]] &&
  echo "before_after: the working tree has uncommitted changes; HEAD is measured without them" >&2

# A release build of the commit, from its own files and presets, kept under its id.
build_of() {
  local commit=$1 dir=$builds/$1
  if [[ -e $dir/built ]]; then
    echo "before_after: the build of ${commit:0:9} is kept in $dir" >&2
  else
    echo "before_after: building ${commit:0:9} in $dir (log: $dir/build.log)" >&2
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$root" archive "$commit" | tar -x -C "$dir/src"
    if ! (cd "$dir/src" && cmake --preset release && cmake --build --preset release -j"${JOBS:-4}") >"$dir/build.log" 2>&1; then
      echo "before_after: the build of ${commit:0:9} failed; the end of $dir/build.log:" >&2
      tail -20 "$dir/build.log" >&2
      exit 1
    fi
    touch "$dir/built"
  fi
}
build_of "$before"
build_of "$after"
binary_before=$builds/$before/src/build/release/bin/lumivo
binary_after=$builds/$after/src/build/release/bin/lumivo

work=$(mktemp -d)
if [[ -n ${KEEP:-} ]]; then echo "before_after: the rounds' JSON is in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
taskset -c "$core" true 2>/dev/null || { echo "before_after: cannot pin to core $core" >&2; exit 2; }

# The paths both builds run on this CPU (a path the CPU cannot run is refused with status 2).
measured=()
for path in $paths; do
  runs=1
  for binary in "$binary_before" "$binary_after"; do
    if ! LUMIVO_SIMD=$path "$binary" --bench --json --bench-frames 10 >/dev/null 2>"$work/refused"; then
      echo "before_after: $path left out: $(head -1 "$work/refused")" >&2
      runs=
      break
    fi
  done
  [[ -n $runs ]] && measured+=("$path")
done
((${#measured[@]})) || { echo "before_after: no path to measure" >&2; exit 1; }

load_at_start=$(cut -d' ' -f1 /proc/loadavg)
# Round by round, the before build and then the after build, so that the load of the
# machine falls on both alike.
for path in "${measured[@]}"; do
  mkdir -p "$work/$path"
  for ((round = 1; round <= rounds; ++round)); do
    echo "before_after: $path, round $round of $rounds" >&2
    for side in before after; do
      binary=binary_$side
      LUMIVO_SIMD=$path taskset -c "$core" "${!binary}" --bench --json --bench-frames "$frames" \
        >"$work/$path/$side.$round.json"
    done
  done
done

python3 "$root/bench/before_after_report.py" "$work" --paths "${measured[*]}" --before "${before:0:9}" \
  --after "${after:0:9}" --core "$core" --note "load average $load_at_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end" \
  ${json_out:+--json "$json_out"} ${markdown_out:+--markdown "$markdown_out"}
