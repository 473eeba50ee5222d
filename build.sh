#!/usr/bin/env bash
# MORBILANTESCA: set up, build, and play or test.
#   ./build.sh play   installs what the game needs when missing, builds only the game, starts it
#   ./build.sh test   installs what the tests need too (it says how much first), builds
#                     everything, then runs the whole test suite
#   ./build.sh web    the game for a browser: build/web/out/site/ and build/web/out/morbilantesca.html
#   ./build.sh class  the class server (build/bin/morbilantesca-class) with the browser game beside it
# All build through the CMake preset named by MORBI_PRESET (default: "default", in build/; the
# continuous integration uses "ci", in build-ci/, where every warning is an error), the same
# presets the README's commands by hand use. The game is build/bin/morbilantesca.
set -euo pipefail
cd "$(dirname "$0")"

# The game alone: a compiler, CMake, SDL2 and libpng, and for playing with a class
# (morbilantesca --class) and its server, the HTTP libraries (the server's Boost.Beast, libcurl
# for the window game's class client), the QR code it prints and OpenSSL's libcrypto for the
# signed games; Boost's header-only multiprecision serves the observer lab's eigenvalues too.
play_packages=(cmake g++ pkg-config libsdl2-dev libpng-dev libqrencode-dev libssl-dev libboost-dev libcurl4-openssl-dev)
# The unit tests and the benchmarks.
test_packages=(libgtest-dev libbenchmark-dev)
# The class tests' own client of the class server.
test_packages+=(libcpp-httplib-dev)
# The window test runs the real game under a virtual X server, with a window manager for full screen.
test_packages+=(xvfb xdotool x11-apps libx11-dev openbox desktop-file-utils appstream)
# The .deb test: CPack reads the programs' library needs with file and dpkg-shlibdeps (dpkg-dev).
test_packages+=(file dpkg-dev)
# The manual pages are checked with groff.
test_packages+=(groff-base)
# The fuzz targets are built with clang and its libFuzzer runtime.
test_packages+=(clang libclang-rt-14-dev)
# The layout check of the sources (ctest source_format).
test_packages+=(clang-format)
# The class board's PostgreSQL store: libpq to build it, a server its tests start themselves
# (nss_wrapper names the throwaway account they run it as when they run as root).
test_packages+=(libpq-dev postgresql-15 libnss-wrapper)
# The scale test: three class servers on one PostgreSQL behind a balancer it starts itself.
test_packages+=(haproxy)
# The class server keeps a class in PostgreSQL with --store when libpq is there to build with.
class_packages=(libpq-dev)
# The browser game is built with emscripten; the tests play it in headless Chromium and check
# its pages with axe-core, which npm installs from the tests' lockfile (Debian's npm, unless a
# node that brings its own npm is installed: such a node conflicts with Debian's).
web_packages=(emscripten)
browser_test_packages=(chromium python3)
command -v npm >/dev/null 2>&1 || browser_test_packages+=(npm)

missing_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  echo "${missing[@]:-}"
}

# What installing these packages brings, as "N packages, about M MB on disk", from apt's own
# plan (the packages they need included); empty when apt cannot tell.
install_size() {
  local plan count kib
  # shellcheck disable=SC2086 # the package names are words
  plan=$(apt-get -s install $1 2>/dev/null | awk '/^Inst /{print $2}') || return 0
  [ -n "$plan" ] || return 0
  count=$(echo "$plan" | wc -l)
  # shellcheck disable=SC2086
  kib=$(apt-cache show --no-all-versions $plan 2>/dev/null | awk '/^Installed-Size:/{s += $2} END {print s + 0}')
  echo "$count packages, about $(((kib + 512) / 1024)) MB on disk"
}

install_packages() {
  # Without Debian's package tools, trust that the system has what the build needs; CMake will
  # say what is missing.
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing size
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  local run_as=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "MORBILANTESCA needs some packages ($(install_size "$missing")). As root, install them with:" >&2
      echo "  apt-get install -y $missing" >&2
      echo "then run $0 again." >&2
      exit 1
    fi
    run_as=(sudo)
  fi
  "${run_as[@]}" apt-get update -qq
  size=$(install_size "$missing")
  echo "Installing ${size:-what is missing}: $missing"
  # shellcheck disable=SC2086
  "${run_as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

preset="${MORBI_PRESET:-default}"
build_dir=$(case "$preset" in default) echo build ;; *) echo "build-$preset" ;; esac)

# The game alone: no tests, benchmarks or fuzz targets, so none of their libraries is needed.
build_game() {
  cmake --preset "$preset" -DMORBI_BUILD_TESTS=OFF >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target morbilantesca
}

build_all() {
  cmake --preset "$preset" -DMORBI_BUILD_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

case "${1:-play}" in
  play)
    install_packages "${play_packages[@]}"
    build_game
    echo "The game is $build_dir/bin/morbilantesca (it runs from there as it is; see the README)"
    exec "./$build_dir/bin/morbilantesca"
    ;;
  test)
    all_packages=("${play_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${browser_test_packages[@]}")
    # Chromium, clang and emscripten are large: install_packages says how much before it starts.
    install_packages "${all_packages[@]}"
    build_all
    ctest --preset "$preset" -j "$(nproc)"
    # The fuzz targets (tools/fuzz) need clang++ and its libFuzzer; without clang++ they are skipped.
    if command -v clang++ >/dev/null 2>&1; then
      tools/fuzz/run_fuzzers.sh 30
    else
      echo "clang++ not found: skipping the fuzz targets (tools/fuzz/run_fuzzers.sh)"
    fi
    ;;
  web)
    install_packages "${play_packages[@]}" "${web_packages[@]}"
    # The pictures come from the desktop build's asset tool.
    cmake --preset "$preset" -DMORBI_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" --target morbi_assets
    web/build_web.sh "$build_dir/web" "$PWD/$build_dir/bin"
    echo "The game for a web server: $build_dir/web/out/site/ (index.html, morbilantesca.js, morbilantesca.wasm)"
    echo "The game in one file:      $build_dir/web/out/morbilantesca.html"
    ;;
  class)
    install_packages "${play_packages[@]}" "${class_packages[@]}" "${web_packages[@]}"
    cmake --preset "$preset" -DMORBI_BUILD_TESTS=OFF -DMORBI_BUILD_CLASS=ON >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" --target morbilantesca-class morbi_assets
    # The server finds the browser game in build/web/out/site, beside its bin/.
    web/build_web.sh "$build_dir/web" "$PWD/$build_dir/bin"
    echo "The class server is $build_dir/bin/morbilantesca-class (the browser game beside it in $build_dir/web/out/site/)"
    echo "Start it with: $build_dir/bin/morbilantesca-class --name \"your class\"   (see man/morbilantesca-class.6)"
    ;;
  *)
    echo "usage: $0 [play|test|web|class]" >&2
    exit 2
    ;;
esac
