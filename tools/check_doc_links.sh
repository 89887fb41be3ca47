#!/usr/bin/env bash
# Checks the README and docs/*.md: every relative link names a file or folder of the
# repository (and an anchor, a heading of its page), and every repository path written
# in backticks (scripts/run.sh, docs/lumivo.gif, src/shell/controls.cpp:handleKey) exists. Placeholders in capitals
# (tests/fuzz/corpus/TARGET) and paths under build/ are left alone.
# Usage: tools/check_doc_links.sh [REPO_DIR]; prints each broken one and exits 1 if any.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
broken=0
report() { echo "$1: $2"; broken=$((broken + 1)); }

# The anchors of a page's headings, as the page's renderer makes them: lower case, spaces
# to dashes, punctuation other than - and _ dropped (code spans keep their text).
anchors() {
  awk '/^```/ { code = !code; next } !code' "$1" | grep -E '^#{1,6} ' | sed -E 's/^#+ +//; s/`//g' |
    tr '[:upper:]' '[:lower:]' |
    sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

for page in README.md docs/*.md; do
  dir=$(dirname "$page")
  # Relative links: ](target) outside code blocks and spans.
  while read -r target; do
    [[ -z $target || $target =~ ^[a-z]+: ]] && continue  # http:, https:, mailto:
    file=${target%%#*}
    anchor=${target#"$file"}
    anchor=${anchor#\#}
    if [[ -n $file ]]; then
      resolved=$(realpath -m "$dir/$file")
      if [[ $resolved != "$root" && $resolved != "$root"/* ]]; then
        report "$page" "link '$target' points outside the repository"
        continue
      fi
      [[ -e $resolved ]] || { report "$page" "link '$target' names nothing"; continue; }
    else
      resolved=$root/$page
    fi
    if [[ -n $anchor && $resolved == *.md ]] && ! anchors "$resolved" | grep -qxF -- "$anchor"; then
      report "$page" "link '$target': no heading makes the anchor '#$anchor'"
    fi
  done < <(awk '/^```/ { code = !code; next } !code' "$page" | sed -E 's/`[^`]*`//g' |
           grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\(//; s/\)$//')
  # Repository paths in backticks, in code blocks as well as in the text.
  # FILE:NAME names a function or type in the file; <area> is a placeholder as well.
  while read -r path; do
    [[ $path =~ [A-Z]{3} || $path == *"<"* ]] && continue
    file=${path%%:*}
    name=${path#"$file"}
    name=${name#:}
    if [[ $file == *[*?]* ]]; then
      compgen -G "$file" >/dev/null || report "$page" "'$file' matches nothing"
    elif [[ ! -e $file ]]; then
      report "$page" "'$file' does not exist"
    elif [[ -n $name ]] && ! grep -qw -- "$name" "$file"; then
      report "$page" "'$file' has no '$name'"
    fi
  done < <(grep -oE '`(\./)?(scripts|docs|tools|tests|bench|web|src|desktop)/[^` ]*`' "$page" | tr -d '`' | sed -E 's/^\.\///')
done
((broken == 0)) || { echo "$broken broken link(s) or path(s)"; exit 1; }
