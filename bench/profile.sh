#!/usr/bin/env bash
# Which stage of the frame holds the instructions: callgrind of `lumivo --bench
# --bench-frames 100` on one SIMD path, a profile of each configuration's timed frames (the
# bench's second pass, cut out at its calls of takeStageTimes), shared out among the stages
# of `--bench`'s split by the functions each stage calls (bench/profile_stages.py).
# Usage: bench/profile.sh [PATH] [CONFIG [DISTANCE]]
#   PATH: portable, simd128 or avx2 (default; valgrind does not run avx512);
#   CONFIG: a configuration as --bench names it ("metal + bump"), with each stage's functions;
#   without it, one row of stage shares per configuration; DISTANCE: 200 or 600 (default: both).
#   LUMIVO: the program (default build/release/bin/lumivo); FRAMES: default 100;
#   KEEP=1: keep the profiles (the folder is printed).
set -euo pipefail
usage="usage: bench/profile.sh [PATH] [CONFIG [DISTANCE]]"
[[ ${1:-} == -h || ${1:-} == --help ]] && { echo "$usage"; exit 0; }
(($# <= 3)) || { echo "$usage" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
lumivo=${LUMIVO:-$root/build/release/bin/lumivo}
path=${1:-avx2} config=${2:-} distance=${3:-}
frames=${FRAMES:-100}
[[ -x $lumivo ]] || { echo "profile: build the release preset first: $lumivo is missing" >&2; exit 2; }
case $path in
  portable|simd128|avx2) ;;
  avx512) echo "profile: valgrind does not run the avx512 path; profile avx2 or measure with bench/before_after.sh" >&2; exit 2 ;;
  *) echo "profile: $path is not one of portable, simd128, avx2" >&2; exit 2 ;;
esac
[[ -z $distance || $distance == 200 || $distance == 600 ]] || { echo "profile: the distance is 200 or 600" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "profile: valgrind is missing (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
if [[ -n ${KEEP:-} ]]; then echo "profile: the profiles are in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
echo "profile: callgrind of LUMIVO_SIMD=$path $lumivo --bench --bench-frames $frames" >&2
# A new profile part begins at every call of takeStageTimes: part 2N is the timed frames of
# configuration N, the others the set-up, the first pass and the warm-ups.
if ! LUMIVO_SIMD=$path valgrind --tool=callgrind '--dump-before=takeStageTimes*' \
     --callgrind-out-file="$work/callgrind.out" "$lumivo" --bench --json --bench-frames "$frames" \
     >"$work/bench.json" 2>"$work/valgrind.log"; then
  echo "profile: the run under valgrind failed:" >&2
  grep -v '^==' "$work/valgrind.log" >&2 || tail -5 "$work/valgrind.log" >&2
  exit 1
fi
count=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["configurations"]))' "$work/bench.json")
trees=()
for ((n = 1; n <= count; ++n)); do
  part=$work/callgrind.out.$((2 * n))
  [[ -s $part ]] || { echo "profile: no profile part $((2 * n)): the bench no longer times its frames as this script expects" >&2; exit 1; }
  callgrind_annotate --inclusive=yes --tree=calling --threshold=100 "$part" >"$work/tree.$n" 2>/dev/null
  trees+=("$work/tree.$n")
done

if [[ -z $config ]]; then
  echo "path $path, $frames frames of each configuration: each stage's share of the frame's instructions"
  python3 "$root/bench/profile_stages.py" --bench-json "$work/bench.json" "${trees[@]}"
  exit
fi
# The chosen configuration's parts, by its place in the bench's list.
picked=$(python3 - "$work/bench.json" "$config" "$distance" <<'EOF'
import json, sys
configurations = json.load(open(sys.argv[1]))["configurations"]
for n, c in enumerate(configurations, 1):
    if c["name"] == sys.argv[2] and (not sys.argv[3] or str(c["distance"]) == sys.argv[3]):
        print(n, c["distance"])
EOF
)
if [[ -z $picked ]]; then
  echo "profile: no configuration \"$config\"${distance:+ at distance $distance}; the configurations are:" >&2
  python3 -c 'import json, sys; [print("  " + n) for n in dict.fromkeys(c["name"] for c in json.load(open(sys.argv[1]))["configurations"])]' \
    "$work/bench.json" >&2
  exit 2
fi
first=1
while read -r n at; do
  ((first)) || echo
  first=0
  python3 "$root/bench/profile_stages.py" --label "path $path, $config at $at" "$work/tree.$n"
done <<<"$picked"
