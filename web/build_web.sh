#!/usr/bin/env bash
# Builds the browser game with emscripten: web/build_web.sh BUILD_DIR ASSET_DIR [JOBS]
#   ASSET_DIR   a desktop build's bin/ with the pictures (tavorin, PODIO, ...)
# Writes BUILD_DIR/out/site/ (index.html, morbilantesca.js, morbilantesca.wasm) and
# BUILD_DIR/out/morbilantesca.html (one file).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")" && pwd)"
build_dir="$1"
asset_dir="$2"
jobs="${3:-$(nproc)}"
if ! command -v emcmake >/dev/null 2>&1; then
  echo "emcmake not found: the browser game needs Debian's emscripten (apt-get install emscripten;" >&2
  echo "./build.sh web and ./build.sh test install it)" >&2
  exit 1
fi
# emscripten's JavaScript tools need Debian's node modules (acorn), which a node installed from
# elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DMORBI_ASSET_DIR="$asset_dir" >/dev/null
cmake --build "$build_dir" -j "$jobs"
