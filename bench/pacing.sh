#!/usr/bin/env bash
# How evenly the frame loop's 70 passes a second reach a display: the window runs for
# SECONDS on a display that refreshes at HZ, its presents waiting for the refreshes of a
# display that is not there (LUMIVO_VIRTUAL_VSYNC, on Xvfb), and the present log gives
# the histogram of the intervals between the pictures shown and of the passes each
# moved on by.
# Usage: bench/pacing.sh [HZ ...]   (default: 60 144; SECONDS=10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lumivo=${LUMIVO:-$root/build/release/bin/lumivo}
[[ -x $lumivo ]] || { echo "build the release preset first: $lumivo is missing" >&2; exit 2; }
seconds=${SECONDS_SHOWN:-10}
rates=("$@")
((${#rates[@]})) || rates=(60 144)
work=$(mktemp -d); [[ -n ${KEEP:-} ]] && echo "logs in $work"
${RT:+chrt -f 10} Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT
while [[ ! -s $work/display ]]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
for hz in "${rates[@]}"; do
  LUMIVO_VIRTUAL_VSYNC=1 ${RT:+chrt -f 10} "$lumivo" --backend window --scale 2 --refresh-rate "$hz" \
    --present-log "$work/log.$hz" >"$work/out.$hz" 2>&1 &
  pid=$!
  window=
  until [[ -n $window ]]; do sleep 0.2; window=$(xdotool search --name '^Lumivo' 2>/dev/null | head -1 || true); done
  # Past the text screen (any key); once the loop runs, the measured seconds and one more.
  until awk '$2 > 0 { found = 1; exit } END { exit !found }' "$work/log.$hz" 2>/dev/null; do
    xdotool key --window "$window" x  # a key the turning object ignores
    sleep 0.5
  done
  sleep $((seconds + 2))
  xdotool key --window "$window" Escape
  xdotool key --window "$window" Escape 2>/dev/null || true  # and the last screen
  wait $pid || true
  # The loop's pictures: from one second after the first pass on, for the measured seconds.
  awk -v seconds="$seconds" '
    $2 > 0 && !start { start = $1 + 1000000 }
    start && $1 >= start && $1 < start + seconds * 1000000 {
      if (n++) printf "gap %.1f\nmoved %d\n", ($1 - t) / 1000, $2 - p
      t = $1; p = $2
    }' "$work/log.$hz" >"$work/steps.$hz"
  pictures=$(($(grep -c '^gap' "$work/steps.$hz") + 1))
  echo "$hz Hz display: $pictures pictures in $seconds s"
  echo "  ms between pictures:  $(sed -n 's/^gap //p' "$work/steps.$hz" | sort -n | uniq -c | awk '{ printf "%s ms x%d  ", $2, $1 }')"
  echo "  passes moved on:      $(sed -n 's/^moved //p' "$work/steps.$hz" | sort -n | uniq -c | awk '{ printf "%d x%d  ", $2, $1 }')"
done
