#!/usr/bin/env bash
# Checks that the demo keeps its state where the map says: every object in writable
# memory of the demo's static libraries (globals, inline variables, file-scope and
# function-local statics, their guard variables, thread-locals) is in namespace state.
# It reads the built objects, so a global hidden in an unnamed namespace, a template
# or a lambda is seen as well as one declared extern.
# Usage: tools/check_state.sh NM LIBRARY...; prints each object outside state and exits
# 1 if there is any.
set -euo pipefail
nm=$1
shift
(($#)) || { echo "usage: $0 NM LIBRARY..." >&2; exit 2; }
# Objects in writable memory that are no state of the program:
#   DW.ref.__gxx_personality_v0  the compiler's pointer to the C++ unwinder, in every
#                                object file that can throw or unwind
#   __odr_asan.NAME              AddressSanitizer's marker byte beside each global
#                                (the sanitizer builds); the global itself is checked
allowed='^(DW\.ref\.__gxx_personality_v0$|__odr_asan\.)'
# A name with its template arguments and parameter lists elided: the lambdas of a
# template's arguments make the full name run to hundreds of characters.
shortened() {
  sed -E 's/\(anonymous namespace\)/{anonymous}/g; :a; s/<[^<>]*>/#T#/; ta; :b; s/\([^()]*\)/#P#/; tb;
          s/#T#/<...>/g; s/#P#/(...)/g; s/\{anonymous\}/(anonymous namespace)/g' <<<"$1"
}
breaches=0
objects=0
declare -A reported
for library in "$@"; do
  [[ -f $library ]] || { echo "state: no library $library" >&2; exit 2; }
  # sysv format: name|value|class|type|size|line|section. Writable sections are .bss,
  # .data and the thread-local .tbss and .tdata, with or without a suffix
  # (-fdata-sections, .data.rel.local); .data.rel.ro is read-only once loaded.
  symbols=$("$nm" -C --defined-only --format=sysv "$library") || { echo "state: $nm cannot read $library" >&2; exit 2; }
  member=$(basename "$library")
  while IFS= read -r line; do
    if [[ $line =~ ^Symbols\ from\ .*\[(.*)\]:$ ]]; then
      member="$(basename "$library")(${BASH_REMATCH[1]})"
      continue
    fi
    [[ $line == *'|'* ]] || continue
    section=${line##*|}
    section=${section// /}
    [[ $section =~ ^\.(bss|data|tbss|tdata)(\.|$) || $section == '*COM*' ]] || continue
    [[ $section =~ ^\.data\.rel\.ro(\.|$) ]] && continue
    name=${line%%|*}
    name=${name%"${name##*[! ]}"}  # trailing blanks
    [[ -z $name || $name =~ $allowed ]] && continue
    objects=$((objects + 1))
    case $name in
      state::* | "guard variable for state::"*) continue ;;
    esac
    breaches=$((breaches + 1))
    # One line per place: a template's instances differ only in the elided arguments.
    report="state: $member: '$(shortened "$name")' is not in namespace state"
    [[ -n ${reported[$report]:-} ]] && continue
    reported[$report]=1
    echo "$report"
  done <<<"$symbols"
done
# The demo owns state (the buffers, the object, the tables...): finding none means the
# symbols were not read as this script expects, not that the rule holds.
((objects)) || { echo "state: no object in writable memory found; is $nm's output as expected?" >&2; exit 2; }
if ((breaches)); then
  echo "state: $breaches of $objects objects in writable memory are outside namespace state"
  exit 1
fi
echo "state: all $objects objects in writable memory of the demo's libraries are in namespace state"
