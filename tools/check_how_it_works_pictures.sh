#!/usr/bin/env bash
# Runs scripts/how-it-works-pictures.sh with a built lumivo into a temporary folder and checks
# that it writes every picture docs/HOW-IT-WORKS.md and the README show from docs/how-it-works/,
# each a PNG, and no picture that neither shows.
# Usage: tools/check_how_it_works_pictures.sh REPO_DIR LUMIVO_BIN_DIR; prints each fault, exits 1 if any.
set -euo pipefail
root=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! LUMIVO_BIN=$2 "$root/scripts/how-it-works-pictures.sh" "$out" >"$out/.log" 2>&1; then
  cat "$out/.log"
  echo "scripts/how-it-works-pictures.sh failed"
  exit 1
fi
rm "$out/.log"

faults=0
shown=$(grep -ohE 'how-it-works/[A-Za-z0-9_.-]+\.png' "$root/docs/HOW-IT-WORKS.md" "$root/README.md" | sed 's|^how-it-works/||' | sort -u)
[[ -n $shown ]] || { echo "the guide shows no picture of docs/how-it-works"; exit 1; }
for name in $shown; do
  if [[ ! -s $out/$name ]]; then
    echo "$name: shown, but the script does not write it"; faults=$((faults + 1))
  elif [[ $(head -c 8 "$out/$name" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    echo "$name: not a PNG"; faults=$((faults + 1))
  fi
done
for file in "$out"/*; do
  name=${file##*/}
  grep -qxF -- "$name" <<<"$shown" || { echo "$name: written, but nothing shows it"; faults=$((faults + 1)); }
done
((faults == 0)) || exit 1
