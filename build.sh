#!/usr/bin/env bash
# MORBILANTESCA: set up, build, and play or test.
#   ./build.sh play   installs what the build needs when missing, builds, starts the game
#   ./build.sh test   the same set-up and build, then the whole test suite
#   ./build.sh web    the game for a browser: build/web/out/site/ and build/web/out/morbilantesca.html
# All build through the CMake preset named by MORBI_PRESET (default: "default", in build/; the
# continuous integration uses "ci", in build-ci/, where every warning is an error), the same
# presets the README's commands by hand use.
set -euo pipefail
cd "$(dirname "$0")"

build_packages=(cmake g++ pkg-config libsdl2-dev libgtest-dev libpng-dev libbenchmark-dev)
# The class server: its HTTP library and the QR code it prints for the students.
build_packages+=(libcpp-httplib-dev libqrencode-dev)
# The window test runs the real game under a virtual X server, with a window manager for full screen.
test_packages=(xvfb xdotool x11-apps libx11-dev openbox desktop-file-utils appstream)
# The .deb test: CPack reads the programs' library needs with file and dpkg-shlibdeps (dpkg-dev).
test_packages+=(file dpkg-dev)
# The manual pages are checked with groff.
test_packages+=(groff-base)
# The fuzz targets are built with clang and its libFuzzer runtime.
test_packages+=(clang libclang-rt-14-dev)
# The layout check of the sources (ctest source_format).
test_packages+=(clang-format)
# The browser game is built with emscripten and played by headless Chromium.
web_packages=(emscripten chromium python3)

missing_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  echo "${missing[@]:-}"
}

install_packages() {
  # Without Debian's package tools, trust that the system has what the build needs; CMake will
  # say what is missing.
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "MORBILANTESCA needs some packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    echo "then run $0 again." >&2
    exit 1
  fi
  echo "Installing: $missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

preset="${MORBI_PRESET:-default}"
build_dir=$(case "$preset" in default) echo build ;; *) echo "build-$preset" ;; esac)

build() {
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

case "${1:-play}" in
  play)
    install_packages "${build_packages[@]}"
    build
    exec "./$build_dir/bin/morbilantesca"
    ;;
  test)
    install_packages "${build_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
    build
    ctest --preset "$preset" -j "$(nproc)"
    # The fuzz targets (tools/fuzz) need clang++ and its libFuzzer; without clang++ they are skipped.
    if command -v clang++ >/dev/null 2>&1; then
      tools/fuzz/run_fuzzers.sh 30
    else
      echo "clang++ not found: skipping the fuzz targets (tools/fuzz/run_fuzzers.sh)"
    fi
    ;;
  web)
    install_packages "${build_packages[@]}" "${web_packages[@]}"
    build  # the pictures come from the desktop build's asset tool
    web/build_web.sh "$build_dir/web" "$PWD/$build_dir/bin"
    echo "The game for a web server: $build_dir/web/out/site/ (index.html, morbilantesca.js, morbilantesca.wasm)"
    echo "The game in one file:      $build_dir/web/out/morbilantesca.html"
    ;;
  *)
    echo "usage: $0 [play|test|web]" >&2
    exit 2
    ;;
esac
