#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout, then starts the installed
# replay runner from an empty folder: it must find the pictures in PREFIX/share/morbilantesca.
#   install_test.sh BUILD_DIR ASSET...   (the pictures and files the build makes, as CMake lists them)
set -euo pipefail
build_dir=$1
shift
assets=("$@")
[ ${#assets[@]} -gt 0 ] || { echo "usage: $0 BUILD_DIR ASSET..." >&2; exit 2; }
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
# Installed files keep the times of the build's files; anything written later is newer than this.
touch "$work/installed"

fail=0
expect() { [ -e "$prefix/$1" ] || { echo "missing after install: $1"; fail=1; }; }
expect bin/morbilantesca-replay
[ -e "$build_dir/bin/morbilantesca" ] && expect bin/morbilantesca
for f in "${assets[@]}"; do
  expect share/morbilantesca/$f
done
for size in 32 64 128 256; do expect share/icons/hicolor/${size}x${size}/apps/morbilantesca.png; done
expect share/applications/io.github.morbilantesca.Morbilantesca.desktop
expect share/metainfo/io.github.morbilantesca.Morbilantesca.metainfo.xml
expect share/doc/morbilantesca/LICENSE
expect share/doc/morbilantesca/README.md
expect share/man/man6/morbilantesca.6
expect share/man/man1/morbilantesca-replay.1
if [ -e "$build_dir/bin/morbilantesca-class" ]; then
  expect bin/morbilantesca-class
  expect share/man/man6/morbilantesca-class.6
  # The window game's class client, a module it loads only with --class.
  [ -e "$build_dir/bin/morbilantesca" ] && expect lib/morbilantesca/libmorbilantesca-class-client.so
fi
[ "$fail" = 0 ] || exit 1

# The installed runner, started from an empty folder, reaches the first key pause.
printf '' > "$work/keys"
set +e
(cd "$work" && "$prefix/bin/morbilantesca-replay" --keys "$work/keys" --clock 10:20:30 --dir "$work" --out "$work/out" 2> "$work/err")
rc=$?
set -e
if [ "$rc" != 3 ]; then
  echo "installed morbilantesca-replay ended with status $rc (expected 3: keys ran out):"; cat "$work/err"; exit 1
fi
[ -e "$work/out/0001.png" ] || { echo "no frame written"; exit 1; }
# Nothing of the game's files was written into the share folder.
if [ -n "$(find "$prefix/share/morbilantesca" -newer "$work/installed" -type f)" ]; then
  echo "the installed share folder was written to"; exit 1
fi

# The installed class server, on loopback, finds the pictures its replays need and answers.
if [ -e "$prefix/bin/morbilantesca-class" ]; then
  mkdir -m 700 "$work/class"
  port=$((20000 + RANDOM % 20000))
  "$prefix/bin/morbilantesca-class" --bind 127.0.0.1 --port "$port" --board "$work/class/graduor" > "$work/class.out" 2>&1 &
  server=$!
  answer=""
  for _ in $(seq 50); do
    answer=$(python3 -c "import urllib.request,sys; print(urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:$port/api/start', data=b'{}', headers={'Content-Type': 'application/json'})).read().decode())" 2>/dev/null) && break
    sleep 0.1
  done
  kill "$server"; wait "$server" || true
  case "$answer" in
    *'"session":"'*) ;;
    *) echo "the installed class server did not start a game:"; cat "$work/class.out"; exit 1 ;;
  esac
fi
# The installed window game finds its class client beside it: with no server there, the client
# itself says so.
if [ -e "$prefix/lib/morbilantesca/libmorbilantesca-class-client.so" ]; then
  set +e
  "$prefix/bin/morbilantesca" --class http://127.0.0.1:1 2>"$work/class-join"
  rc=$?
  set -e
  if [ "$rc" != 1 ] || ! grep -q "the class server at http://127.0.0.1:1 cannot be reached" "$work/class-join"; then
    echo "the installed game did not load its class client (status $rc):"; cat "$work/class-join"; exit 1
  fi
fi
echo "install layout and lookup: ok"
