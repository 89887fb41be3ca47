#!/usr/bin/env bash
# Renders the pictures of docs/HOW-IT-WORKS.md with the program itself: its X-ray views and
# shots of one frame of the built-in mask, of a mesh made to crowd the depth bins, and of a
# few triangles that show the walk's rules, cropped and put together with ImageMagick.
# Usage: scripts/how-it-works-pictures.sh [OUT_DIR]   (default docs/how-it-works)
# LUMIVO_BIN names the folder of a built lumivo; without it build/release is built if needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/docs/how-it-works}" && cd "${1:-$root/docs/how-it-works}" && pwd)
if [[ -n ${LUMIVO_BIN:-} ]]; then
  bin=$(cd "$LUMIVO_BIN" && pwd)
else
  bin=$root/build/release/bin
  if [[ ! -x $bin/lumivo || ! -f $bin/../share/lumivo/mask.vtx ]]; then
    (cd "$root" && cmake --preset release >/dev/null &&
      cmake --build --preset release -j"$(nproc)" --target lumivo lumivo_default_assets)
  fi
fi
assets=$bin/../share/lumivo
[[ -x $bin/lumivo && -f $assets/mask.vtx ]] || { echo "no lumivo with its assets in $bin" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ImageMagick's convert, leaving out the dates it would write, so the same run makes the same bytes.
picture() { convert "${@:1:$#-1}" -define png:exclude-chunk=date,time "${@: -1}"; }
lumivo() { (cd "$work" && "$bin/lumivo" --backend headless "$@" >/dev/null); }

# --- A mesh of the script's own, in the demo's four mesh files --------------------------
# With the angles the steering below leaves (x 128, y 0) a model point (x, y, z) projects
# to column x / d + 160 and row -z / d + 100 with d = (y >> 8) + 200, its depth being y.
# at COLUMN ROW K puts a vertex exactly on that pixel at depth 2048 x K, so that a face
# with all three vertices at K goes to bin 40 + 3 x K.
xyz=() faces=() vertices=0
at() {
  local d=$((8 * $3 + 200))
  xyz+=($((($1 - 160) * d)) $((2048 * $3)) $(((100 - $2) * d)))
  vertices=$((vertices + 1))
}
face() { faces+=("$1" "$2" "$3"); }
# A square of two front faces (counter-clockwise on the screen) from its corners: top left,
# bottom left, bottom right, top right.
square() { face "$1" "$2" "$4"; face "$4" "$2" "$3"; }

write_mesh() {  # DIR: the default assets with this mesh in place of the mask
  local dir=$1 uv=() normals=() k
  mkdir -p "$dir" && cp "$assets"/* "$dir"/
  for ((k = 0; k < vertices; ++k)); do
    uv+=($((k * 37 % 256)) $((k * 91 % 256)))
    normals+=(0 0 -256)
  done
  # Each file: the count, then signed 16-bit values, little-endian.
  pack() { perl -e 'print pack("s<*", @ARGV)' -- "$@"; }
  pack "$vertices" "${xyz[@]}" >"$dir/mask.vtx"
  pack "$vertices" "${uv[@]}" >"$dir/mask.txr"
  pack "$vertices" "${normals[@]}" >"$dir/mask.nrm"
  pack $((${#faces[@]} / 3)) "${faces[@]}" >"$dir/mask.fct"
  xyz=() faces=() vertices=0
}

# Stops the rotation at angle x 128, angle y 0: one key a frame, each taking effect in it.
steer='frames 1; key f; frames 1; key f; frames 1; key f; frames 1; key f; frames 5; key d; frames 1; key space; frames 2'
steered() {  # NAME: the X-ray NAME.json was taken at those angles, or the meshes land elsewhere
  grep -q '"angleX": 128, "angleY": 0,' "$work/$1.json" ||
    { echo "the keys did not stop the rotation at angles 128 and 0 for $1" >&2; exit 1; }
}

# --- The built-in mask: one frame, 20 frames after the fade-in --------------------------
lumivo --shot-size 640x480 --script 'frames 20; xray mask; shot frame.png; key b; frames 1; xray bump; key b; frames 1; key t; frames 1; xray textured'
cp "$work/frame.png" "$out/frame.png"
picture "$work/bump-maps.png" -crop 640x316+0+0 +repage "$out/maps.png"
picture "$work/mask-faces.png" -crop 640x320+0+0 +repage "$out/faces.png"
cp "$work/mask-depth.png" "$out/depth.png"
picture "$work/textured-palette.png" -crop 640x312+0+0 +repage "$out/palette.png"
# The four fillers: plastic, phong texture, metal with bump mapping, phong texture with it.
lumivo --shot-size 640x480 --script 'frames 20; shot env.png; key t; frames 1; shot textured.png;
  key m; frames 1; key b; frames 1; shot bump-env.png; key t; frames 1; shot bump-textured.png'
for f in env textured bump-env bump-textured; do
  picture "$work/$f.png" -crop 210x280+220+72 +repage "$work/$f-cut.png"
done
picture "$work"/{env,textured,bump-env,bump-textured}-cut.png +append "$out/fillers.png"
# The copies while the object comes nearer: this frame's rectangle outgrows the last one.
lumivo --script 'frames 14; key a; frames 1; key a; frames 1; key a; frames 1; key z; frames 1; xray near'
picture "$work/near-copies.png" -crop 640x488+0+0 +repage "$out/copies.png"

# --- Crowded bins -----------------------------------------------------------------------
# Near: 10 x 14 squares (280 faces) at K = -5, all wanting bin 25: 128 stay, 128 go on to
# bin 26 and 24 on to bin 27. Far: 9 x 8 squares (144 faces) at K = 13, bin 79, the last
# bin: 128 fit, 16 have no farther bin and are dropped. Between them one face per depth.
grid() {  # COLUMN ROW COLUMNS ROWS CELL K
  local c r first=$vertices
  for ((r = 0; r <= $4; ++r)); do for ((c = 0; c <= $3; ++c)); do at $(($1 + c * $5)) $(($2 + r * $5)) "$6"; done; done
  for ((r = 0; r < $4; ++r)); do
    for ((c = 0; c < $3; ++c)); do
      local a=$((first + r * ($3 + 1) + c))
      square "$a" $((a + $3 + 1)) $((a + $3 + 2)) $((a + 1))
    done
  done
}
grid 14 30 10 14 9 -5
grid 190 44 9 8 8 13
for ((k = -4; k <= 12; k += 2)); do
  x=$((55 + 12 * (k + 4)))
  at "$x" 172 "$k"; at "$x" 188 "$k"; at $((x + 14)) 172 "$k"
  face $((vertices - 3)) $((vertices - 2)) $((vertices - 1))
done
write_mesh "$work/crowded"
lumivo --data "$work/crowded" --script "$steer; xray crowded"
steered crowded
cp "$work/crowded-depth.png" "$out/crowded-depth.png"

# --- The walk: a few triangles, 12 times enlarged ----------------------------------------
# Two faces sharing an edge, a sliver, a face whose middle vertex lies on its long edge
# (nothing drawn) and one plain face, each at its own depth, so each has its bin's colour
# in the bins map. Over the pixels: the edges between the vertices' pixel corners.
ox=140 oy=88
walk_face() {  # K X1 Y1 X2 Y2 X3 Y3, columns and rows from (ox, oy)
  at $((ox + $2)) $((oy + $3)) "$1"; at $((ox + $4)) $((oy + $5)) "$1"; at $((ox + $6)) $((oy + $7)) "$1"
  face $((vertices - 3)) $((vertices - 2)) $((vertices - 1))
}
walk_face -6 2 2 1 13 14 3
walk_face 2 14 3 1 13 13 15
walk_face 6 18 2 19 9 21 16
walk_face -2 24 2 27 8 30 14
walk_face 10 33 3 35 16 42 7
write_mesh "$work/walk"
lumivo --data "$work/walk" --script "$steer; xray walk"
steered walk
zoom=12 w=44 h=19
draw=()
for ((c = 1; c < w; ++c)); do draw+=(-draw "line $((c * zoom)),0 $((c * zoom)),$((h * zoom))"); done
for ((r = 1; r < h; ++r)); do draw+=(-draw "line 0,$((r * zoom)) $((w * zoom)),$((r * zoom))"); done
edges=()
while read -r line; do
  mapfile -t p < <(grep -oE '"(x|y)": -?[0-9]+' <<<"$line" | grep -oE -- '-?[0-9]+$')
  for k in 0 2 4; do
    j=$(((k + 2) % 6))
    edges+=(-draw "line $(((p[k] - ox) * zoom)),$(((p[k + 1] - oy) * zoom)) $(((p[j] - ox) * zoom)),$(((p[j + 1] - oy) * zoom))")
    edges+=(-draw "circle $(((p[k] - ox) * zoom)),$(((p[k + 1] - oy) * zoom)) $(((p[k] - ox) * zoom + 3)),$(((p[k + 1] - oy) * zoom))")
  done
done < <(grep '"vertices"' "$work/walk.json")
picture "$work/walk-bins.png" -crop ${w}x${h}+${ox}+${oy} +repage -scale $((zoom * 100))% -type TrueColor \
  -stroke '#505058' -strokewidth 1 "${draw[@]}" -stroke white -strokewidth 2 -fill white "${edges[@]}" "$out/walk.png"
echo "pictures written to $out"
