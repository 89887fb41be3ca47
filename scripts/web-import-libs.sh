#!/usr/bin/env bash
# The importer's libraries for the page: zlib (with its minizip), meshoptimizer and
# Assimp, built with Emscripten from Debian's source packages into build/web-libs/prefix;
# and giflib's source, unpacked into build/web-libs/src for the page's GIF recordings.
# Assimp is cut down to what the importer reads (OBJ, glTF, PLY, STL; no exporters, no
# tools, no tests). stb is header-only: the page build uses libstb-dev's headers.
# A library already installed in the prefix is not built again; remove build/web-libs
# to start over.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build/web-libs
src=$root/src
prefix=$root/prefix
jobs=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

# apt-get source needs deb-src entries beside the deb ones; this file is the project's own.
sources_file=/etc/apt/sources.list.d/lumivo-source-packages.sources
add_source_entries() {
  [[ -f $sources_file ]] && return
  local uris suites
  uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  suites=$(awk '/^Suites:/ {$1=""; print substr($0, 2); exit}' /etc/apt/sources.list.d/debian.sources)
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${uris:-http://deb.debian.org/debian}" "${suites:-bookworm}" | $sudo tee "$sources_file" >/dev/null
  $sudo apt-get update -qq
}

# Unpacks Debian's source package $1 (its patches applied) into $src/$1.
fetch_source() {
  local package=$1
  [[ -d $src/$package ]] && return
  add_source_entries
  mkdir -p "$src/download-$package"
  (cd "$src/download-$package" && apt-get source --download-only -qq "$package" 2>&1 | grep -v "unsandboxed" || true)
  (cd "$src/download-$package" && dpkg-source --no-check -x -q "$package"_*.dsc "$src/$package")
  rm -rf "$src/download-$package" "$src/$package"_*
}

cmake_build() {  # source dir, build dir, cmake options...
  local source=$1 build=$2
  shift 2
  emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -30 "$build.log"; exit 1; }
  cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 || { tail -30 "$build.log"; exit 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

# zlib's own CMake file wants the Windows resources that Debian's source leaves out, so
# its library is compiled file by file.
build_zlib() {
  [[ -f $prefix/lib/libz.a ]] && return
  fetch_source zlib
  local out=$root/build-zlib objects=()
  mkdir -p "$out" "$prefix/lib" "$prefix/include"
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/zlib/$file.c" -o "$out/$file.o"
    objects+=("$out/$file.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objects[@]}"
  cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"
}

# Assimp opens zip archives through minizip's unzip, which ships inside zlib's source.
build_minizip() {
  [[ -f $prefix/lib/libminizip.a ]] && return
  local minizip=$src/zlib/contrib/minizip out=$root/build-minizip
  mkdir -p "$out" "$prefix/include/minizip" "$prefix/lib/pkgconfig"
  for file in ioapi unzip; do
    emcc -O2 -w -DNOCRYPT -DNOUNCRYPT -DUSE_FILE32API -I"$prefix/include" -c "$minizip/$file.c" -o "$out/$file.o"
  done
  emar rcs "$prefix/lib/libminizip.a" "$out/ioapi.o" "$out/unzip.o"
  cp "$minizip/ioapi.h" "$minizip/unzip.h" "$minizip/crypt.h" "$prefix/include/minizip/"
  printf 'prefix=%s\nName: minizip\nDescription: unzip\nVersion: 1.1\nLibs: -L${prefix}/lib -lminizip -lz\nCflags: -I${prefix}/include/minizip\n' \
    "$prefix" >"$prefix/lib/pkgconfig/minizip.pc"
}

build_meshoptimizer() {
  [[ -f $prefix/lib/libmeshoptimizer.a ]] && return
  fetch_source meshoptimizer
  cmake_build "$src/meshoptimizer" "$root/build-meshoptimizer" -DMESHOPT_BUILD_DEMO=OFF -DMESHOPT_BUILD_GLTFPACK=OFF
}

# Debian's Assimp takes utf8cpp from the system (libutfcpp-dev); it is header-only, so
# its headers are copied beside the prefix rather than putting /usr/include on the path.
build_assimp() {
  [[ -f $prefix/lib/libassimp.a ]] && return
  fetch_source assimp
  # Debian's build asks for the system's draco whatever ASSIMP_BUILD_DRACO says; the page's
  # build leaves draco out, so that one patch is taken back.
  if [[ ! -f $src/assimp/.without-system-draco ]]; then
    patch -s -R -d "$src/assimp" -p1 <"$src/assimp/debian/patches/use-system-libdraco.patch"
    touch "$src/assimp/.without-system-draco"
  fi
  mkdir -p "$prefix/include"
  cp -r /usr/include/utf8cpp/. "$prefix/include/"
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake_build "$src/assimp" "$root/build-assimp" \
    -DCMAKE_CXX_FLAGS="-I$prefix/include -fexceptions" -DCMAKE_C_FLAGS="-I$prefix/include" \
    -DASSIMP_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF \
    -DASSIMP_NO_EXPORT=ON -DASSIMP_BUILD_DRACO=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF \
    -DASSIMP_INSTALL_PDB=OFF -DASSIMP_DOUBLE_PRECISION=OFF -DASSIMP_INJECT_DEBUG_POSTFIX=OFF \
    -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_OBJ_IMPORTER=ON \
    -DASSIMP_BUILD_GLTF_IMPORTER=ON -DASSIMP_BUILD_PLY_IMPORTER=ON -DASSIMP_BUILD_STL_IMPORTER=ON
}

build_zlib
build_minizip
build_meshoptimizer
build_assimp
# giflib's encoder is compiled by the page's own build (web/CMakeLists.txt), from here.
fetch_source giflib
