#!/usr/bin/env bash
# The demo in a web page. Installs what is missing (Emscripten, Chromium), builds the
# native tools, the page's importer libraries (scripts/web-import-libs.sh, once) and the
# site into build/web/site/, then:
#   scripts/web.sh              only builds
#   scripts/web.sh serve [PORT] serves the site on http://127.0.0.1:PORT/ (default 8000);
#                               a site built already is served as it is, with no package,
#                               registry or build (scripts/web.sh alone builds it again)
#   scripts/web.sh test         runs the browser tests (Chromium, headless), with their npm
#                               packages from the lock file, fetched only when it changed
set -euo pipefail
cd "$(dirname "$0")/.."
site=build/web/site

serve() {
  local port=${1:-8000}
  echo "Serving $site on http://127.0.0.1:$port/ (Ctrl+C stops it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
}

case "${1:-}" in
  "" | test) ;;
  serve)
    if [[ -f $site/index.html && -f $site/lumivo.js && -f $site/lumivo.wasm && -f $site/lumivo-simd.wasm ]]; then serve "${2:-}"; fi
    ;;
  *)
    echo "usage: scripts/web.sh [serve [PORT] | test]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh
# Emscripten's optimising link runs node scripts that need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc)}  # JOBS=N to share the machine

# The asset generator, the font embedder, the icon painter and the programs the browser tests compare with.
cmake --preset test >/dev/null
cmake --build --preset test -j"$jobs" --target make_assets embed_font make_icon lumivo lumivo-import
# The importer's libraries and giflib's encoder (for the page's GIF recordings) compiled for
# the browser, from Debian's source packages (cached).
JOBS=$jobs scripts/web-import-libs.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"

case "${1:-}" in
  serve) serve "${2:-}" ;;
  test)
    if ! command -v npm >/dev/null; then
      sudo=""
      [[ $(id -u) -ne 0 ]] && sudo="sudo"
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y npm
    fi
    # node_modules keeps a copy of the lock file it was installed from.
    if ! cmp -s web/test/package-lock.json web/test/node_modules/.lumivo-installed-lock.json; then
      (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
      cp web/test/package-lock.json web/test/node_modules/.lumivo-installed-lock.json
    fi
    ctest --preset web -j3
    ;;
esac
