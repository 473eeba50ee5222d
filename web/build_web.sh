#!/usr/bin/env bash
# Builds the browser game with emscripten: web/build_web.sh BUILD_DIR ASSET_DIR [JOBS]
#   ASSET_DIR   a desktop build's bin/ with the pictures (tavorin, PODIO, ...)
# Writes BUILD_DIR/out/site/ (index.html, morbilantesca.js, morbilantesca.wasm) and
# BUILD_DIR/out/morbilantesca.html (one file).
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR ASSET_DIR [JOBS]" >&2
  exit 2
fi
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$(realpath -m "$1")"
asset_dir="$(realpath -m "$2")"
jobs="${3:-$(nproc)}"
if ! command -v emcmake >/dev/null 2>&1; then
  echo "emcmake not found: the browser game needs Debian's emscripten (apt-get install emscripten;" >&2
  echo "./build.sh web and ./build.sh test install it)" >&2
  exit 1
fi
# The whole project with the preset "web", in BUILD_DIR. A folder configured by an older layout
# (web/ as a project of its own) is configured afresh.
fresh=()
if [ -f "$build_dir/CMakeCache.txt" ] &&
   ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$build_dir/CMakeCache.txt"; then
  fresh=(--fresh)
fi
(cd "$source_dir" && emcmake cmake --preset web "${fresh[@]}" -B "$build_dir" -DMORBI_ASSET_DIR="$asset_dir" >/dev/null)
cmake --build "$build_dir" -j "$jobs"
