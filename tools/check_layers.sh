#!/usr/bin/env bash
# Checks the layering of src/: every #include of a src/ folder goes down the stack
# (or stays in its folder), only the door to the PC includes the machine, the machine
# never includes the demo, and the demo's headers declare at most ten globals.
# Usage: tools/check_layers.sh [SRC_DIR]; prints each breach and exits 1 if any.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
cd "$src"
# Bottom to top; a folder may include the folders before it and itself.
demo=(platform assets shading raster geometry frame shell)
rank() {
  local i
  for i in "${!demo[@]}"; do [[ ${demo[$i]} == "$1" ]] && { echo "$i"; return; }; done
  case $1 in machine) echo -1 ;; host) echo 99 ;; *) echo "" ;; esac
}
breaches=0
breach() { echo "layering: $*"; breaches=$((breaches + 1)); }
while IFS=: read -r file _ line; do
  from=${file%%/*}
  to=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' <<<"$line")
  # The emulated PC stands without the backends that show it: machine/pc includes only itself.
  if [[ $file == machine/pc/* && $line == '#include "machine/'* && $line != '#include "machine/pc/'* ]]; then
    breach "$file includes ${line#\#include }: the emulated PC never sees its backends"
  fi
  [[ -z $to || $to == "$from" ]] && continue
  rf=$(rank "$from"); rt=$(rank "$to")
  [[ -z $rt ]] && continue  # not a folder of src/
  if [[ $from == machine ]]; then
    breach "$file includes $to: the machine never sees the demo or the host"
  elif [[ $to == machine ]]; then
    [[ $from == host || $file == platform/pc.cpp ]] || breach "$file includes the machine: only platform/pc.cpp is the door"
  elif ((rt > rf)); then
    breach "$file ($from) includes $to, a layer above it"
  fi
done < <(grep -rn --include="*.h" --include="*.cpp" "^#include \"" "${demo[@]}" machine host)
externs=$(grep -rh --include='*.h' '^ *extern ' "${demo[@]}" | wc -l)
((externs <= 10)) || breach "$externs extern declarations in the demo's headers (at most 10)"
if ((breaches)); then exit 1; fi
echo "layering: $(printf '%s -> ' machine "${demo[@]}")host; $externs globals in the demo's headers; no breach"
