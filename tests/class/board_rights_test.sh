#!/usr/bin/env bash
# The class server's files as another account sees them: a student's account (nobody, through
# setpriv) can reach the board's folder but cannot read the board, hold its lock, or read the
# key, the record or the teacher's secret beside it. The start-up block names the secret's file
# and never shows the secret; the secret stays across restarts until --new-secret.
# Needs root (to be another account) and setpriv: otherwise skipped (77).
set -euo pipefail
server=$1
golden=$2
[ "$(id -u)" = 0 ] || { echo "skipped: not root, so no second account to try"; exit 77; }
command -v setpriv >/dev/null || { echo "skipped: no setpriv"; exit 77; }
student=(setpriv --reuid=65534 --regid=65534 --clear-groups)

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A folder anyone may look into, and a board left readable by everyone, as a teacher's often is.
chmod 755 "$work"
mkdir -m 755 "$work/classe"
board=$work/classe/graduor
cp "$golden/win/board-before" "$board"
chmod 644 "$board"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start() {
  "$server" --bind 127.0.0.1 --port "$port" --board "$board" "$@" >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    grep -q "Ctrl+C" "$work/out" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$work/out"
  fail "the server did not start"
  exit 1
}
stop() {
  kill -INT "$pid"
  wait "$pid" || true
  pid=
}

start
"${student[@]}" ls "$work/classe" >/dev/null || fail "the student cannot even look into the folder: the test proves nothing"
for file in "$board" "$board.class-key" "$board.class-placed" "$board.class-secret"; do
  [ -e "$file" ] || { fail "$file was not made"; continue; }
  if "${student[@]}" cat "$file" >/dev/null 2>&1; then fail "the student reads $file"; fi
  mode=$(stat -c %a "$file")
  [ "$mode" = 600 ] || fail "$file has mode $mode, not 600"
done
# A shared lock (flock) and a read lock (fcntl) both need the board open. The student takes
# both on a file everyone may read beside it, so a refusal on the board is the board's mode.
read_lock() {
  "${student[@]}" /usr/bin/python3 -c \
    'import fcntl, sys; f = open(sys.argv[1], "rb"); fcntl.lockf(f, fcntl.LOCK_SH | fcntl.LOCK_NB)' "$1" 2>/dev/null
}
echo open >"$work/classe/anyone"
chmod 644 "$work/classe/anyone"
"${student[@]}" flock --shared --nonblock "$work/classe/anyone" true || fail "the student cannot flock even a readable file"
read_lock "$work/classe/anyone" || fail "the student cannot lock even a readable file"
if "${student[@]}" flock --shared --nonblock "$board" true 2>/dev/null; then fail "the student holds the board's lock"; fi
if read_lock "$board"; then fail "the student holds a read lock on the board"; fi

secret=$(cat "$board.class-secret")
[ ${#secret} -ge 8 ] || fail "the secret '$secret' is too short"
if grep -qF -- "$secret" "$work/out"; then fail "the start-up block shows the secret"; fi
[ "$(grep -cF "$board.class-secret" "$work/out")" = 1 ] || fail "the start-up block does not name the secret's file once"
stop

start
[ "$(cat "$board.class-secret")" = "$secret" ] || fail "the secret changed at a restart"
stop
start --new-secret
new_secret=$(cat "$board.class-secret")
[ "$new_secret" != "$secret" ] || fail "--new-secret kept the old secret"
if grep -qF -- "$new_secret" "$work/out"; then fail "the start-up block shows the new secret"; fi
stop

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the class server's files are its account's alone: ok"
