#!/usr/bin/env bash
# Checks that every --option the README names is one that lumivo or lumivo-import
# lists in its --help, so the README never tells a user to type an option that is gone.
# Usage: tools/check_doc_options.sh README LUMIVO LUMIVO_IMPORT; prints each unknown one
# and exits 1 if any.
set -euo pipefail
readme=$1
help=$("$2" --help; "$3" --help)
unknown=0
for option in $(grep -oE -- '(^|[^a-z-])--[a-z][a-z0-9-]*' "$readme" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
  if ! grep -qE -- "(^|[ ,])$option([ =:,]|$)" <<<"$help"; then
    echo "$readme names $option, which neither program has"
    unknown=$((unknown + 1))
  fi
done
((unknown == 0))
