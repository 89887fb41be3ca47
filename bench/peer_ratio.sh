#!/usr/bin/env bash
# The demo's frame rate as a ratio to an OpenGL renderer's, measured in one run on one core:
# the renderer's environment-map and textured frames and lumivo --bench, in turn, ROUNDS times,
# each figure the median of its rounds.
# Usage: bench/peer_ratio.sh PEER [CORE] [ROUNDS]
#   PEER: the comparison program, run as `PEER ASSET_DIR --frames 3000 --style env|texture
#   --threads 0`, printing its rate as a line `peer-fps: N` (docs/BENCHMARKS.md);
#   CORE: default 2; ROUNDS: default 3.
set -euo pipefail
peer=${1:?usage: bench/peer_ratio.sh PEER [CORE] [ROUNDS]}
core=${2:-2}
rounds=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
lumivo=$root/build/release/bin/lumivo
assets=$root/build/release/share/lumivo
[[ -x $lumivo ]] || { echo "build the release preset first: $lumivo is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 1; i <= rounds; i++)); do
  taskset -c "$core" "$peer" "$assets" --frames 3000 --style env --threads 0 >"$work/env.$i"
  taskset -c "$core" "$peer" "$assets" --frames 3000 --style texture --threads 0 >"$work/texture.$i"
  taskset -c "$core" "$lumivo" --bench >"$work/bench.$i"
done
sed -n 's/^peer-fps: \([0-9.]*\).*/env \1/p' "$work"/env.* >"$work/figures"
sed -n 's/^peer-fps: \([0-9.]*\).*/texture \1/p' "$work"/texture.* >>"$work/figures"
# The medians' table only: the stage split after it has the same first words.
for f in "$work"/bench.*; do sed '/^per stage/,$d' "$f"; done | grep '^\(phong\|metal\|dots\)' |
  awk '{ n = NF; name = $1; for (k = 2; k <= n - 7; ++k) name = name " " $k; print name "|" $(n-6), $(n-3), $(n-4) }' >>"$work/figures"
grep -m3 '^\(cpu\|build\|path\):' "$work/bench.1"
awk '
  function median(key,   n, i, j, t, v) {
    n = split(values[key], v, " ")
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  $1 == "env" || $1 == "texture" { values[$1] = values[$1] " " $2; next }
  { split($0, part, "|"); split(part[2], f, " "); key = part[1] " " f[1]
    if (!(key in fps)) order[++count] = key
    fps[key] = fps[key] " " f[3]; values[key] = values[key] " " f[2] }
  END {
    printf "peer: environment map %.0f frames/s, textured %.0f frames/s (medians of %d rounds)\n", median("env"), median("texture"), '"$rounds"'
    printf "%-30s %10s %10s %8s\n", "configuration, distance", "median us", "frames/s", "x peer"
    for (i = 1; i <= count; ++i) {
      key = order[i]; us = median(key); values["f"] = fps[key]; rate = median("f")
      peer = key ~ /texture/ ? median("texture") : median("env")
      printf "%-30s %10.1f %10.0f %8.1f\n", key, us, rate, rate / peer
    }
  }' "$work/figures"
