#!/usr/bin/env bash
# The demo in a web page. Installs what is missing (Emscripten, Chromium, the browser
# tests' npm packages from their lock file), builds the native tools and the site into
# build/web/site/, then:
#   scripts/web.sh              only builds
#   scripts/web.sh serve [PORT] serves the site on http://127.0.0.1:PORT/ (default 8000)
#   scripts/web.sh test         runs the browser tests (Chromium, headless)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v npm >/dev/null; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y npm
fi
# Emscripten's optimising link runs node scripts that need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)

# The asset generator, the font embedder and the program the browser tests compare with.
cmake --preset test >/dev/null
cmake --build --preset test -j"$jobs" --target make_assets embed_font lumivo
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)

case "${1:-}" in
  "") ;;
  serve)
    port=${2:-8000}
    echo "Serving build/web/site on http://127.0.0.1:$port/ (Ctrl+C stops it)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
    ;;
  test) ctest --preset web -j3 ;;
  *)
    echo "usage: scripts/web.sh [serve [PORT] | test]" >&2
    exit 2
    ;;
esac
