#!/usr/bin/env bash
# Builds the Debian package from the release build, unpacks it into a fresh root and
# checks what a desktop gets: both programs run from the root with its assets, the
# launcher is valid, both manual pages render, and the runtime dependencies are declared.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" >/dev/null
(cd build/release && rm -f lumivo_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build/release/lumivo_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # a configuration file of the person running this is never read
root=$work/root
dpkg -x "$deb" "$root"
fail() { echo "package check failed: $*" >&2; exit 1; }

for file in usr/bin/lumivo usr/bin/lumivo-import usr/share/lumivo/mask.vtx usr/share/applications/lumivo.desktop \
            usr/share/icons/hicolor/256x256/apps/lumivo.png usr/share/icons/hicolor/48x48/apps/lumivo.png \
            usr/share/icons/hicolor/32x32/apps/lumivo.png usr/share/icons/hicolor/16x16/apps/lumivo.png \
            usr/share/man/man1/lumivo.1.gz usr/share/man/man1/lumivo-import.1.gz \
            usr/share/doc/lumivo/README.md usr/share/doc/lumivo/copyright; do
  [[ -e $root/$file ]] || fail "$file is not in the package"
done

# The installed program finds the assets of its own root, headless, and draws the object.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/lumivo" --backend headless \
  --script 'frames 10; shot installed.png' >run.txt) || fail "the installed lumivo failed: $(cat "$work/run.txt")"
grep -q "Faces in Object" "$work/run.txt" || fail "the installed lumivo printed no statistics"
[[ $(head -c 8 "$work/installed.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "no screenshot"
# It reads its root's assets, not the build tree's: an emptied mesh file there is what it reports.
: >"$root/usr/share/lumivo/mask.vtx"
(cd "$work" && "$root/usr/bin/lumivo" --backend headless --script 'frames 2' >empty.txt) || true
grep -q "'mask.vtx' is shorter than its count says" "$work/empty.txt" || fail "the installed lumivo read other assets"

# The installed importer makes a set the installed program shows.
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n' >"$work/tetra.obj"
"$root/usr/bin/lumivo-import" -q -o "$work/set" --mesh "$work/tetra.obj" || fail "the installed lumivo-import failed"
(cd "$work" && "$root/usr/bin/lumivo" --backend headless --data "$work/set" --script 'frames 5' >set.txt) ||
  fail "the imported set did not run: $(cat "$work/set.txt")"
grep -q "Faces in Object           - 4" "$work/set.txt" || fail "the imported set was not the one shown"

# The README's links to its pages and pictures find them beside the installed README.
doc=$root/usr/share/doc/lumivo
for link in $(grep -oE '\]\(docs/[^)#]+' "$doc/README.md" | cut -c3-); do
  [[ -e $doc/$link ]] || fail "the README links to $link, which the package does not have"
done

desktop-file-validate "$root/usr/share/applications/lumivo.desktop" || fail "the launcher is not valid"
[[ $(dd if="$root/usr/share/icons/hicolor/256x256/apps/lumivo.png" bs=1 skip=16 count=8 2>/dev/null | od -An -tx1 |
     tr -d ' \n') == 0000010000000100 ]] || fail "the 256 x 256 icon is not 256 x 256"

for page in lumivo lumivo-import; do
  text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man-errors.txt") || fail "man -l $page failed"
  [[ ! -s $work/man-errors.txt ]] || fail "man -l $page warned: $(cat "$work/man-errors.txt")"
  grep -q "^NAME" <<<"$text" || fail "the page of $page has no NAME"
  grep -q "^SYNOPSIS" <<<"$text" || fail "the page of $page has no SYNOPSIS"
done

# No made-up contact or home page: the maintainer is whoever built it, the home page only when given.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'Name <address>': $maintainer"
[[ $maintainer != *"<lumivo@localhost>"* ]] || fail "Maintainer is a placeholder: $maintainer"
homepage=$(dpkg-deb -f "$deb" Homepage)
[[ $homepage != *localhost* ]] || fail "Homepage is a placeholder: $homepage"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libassimp libpng libgif; do
  grep -q "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done
echo "package check passed: $deb ($(du -k "$deb" | cut -f1) KB), Depends: $depends"
