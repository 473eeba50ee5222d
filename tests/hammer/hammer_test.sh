#!/usr/bin/env bash
# The window game under a virtual X server with keys hammered in at a high rate, the window
# closed at a random moment of each round. Every round the game must end by itself (exit 0,
# no crash, no sanitizer or fault line), and the leaderboard file must still be 20 well-formed
# records, the same as before or a newer board.
#
#   hammer_test.sh MORBILANTESCA WINDOW_CLOSE [ROUNDS]
#
# The keys, the rounds' lengths and the moments of closing come from bash's generator, seeded
# from MORBI_HAMMER_SEED: by default a fixed seed, so every run types the same keys (their timing
# still varies with the machine); MORBI_HAMMER_SEED=random takes one from the clock. The seed is
# printed first, so a failing run can be played again with the same keys.
# Exit status 77 (the test skipped) when Xvfb or xdotool is not installed.
set -euo pipefail
game="$(realpath "$1")"
window_close="$(realpath "$2")"
rounds="${3:-4}"
seed="${MORBI_HAMMER_SEED:-20261225}"
[ "$seed" = random ] && seed=$(( $(date +%s%N) % 1000000007 ))
if ! [[ "$seed" =~ ^[0-9]+$ ]]; then
  echo "hammer: MORBI_HAMMER_SEED='$seed' is neither a whole number nor \"random\"" >&2
  exit 2
fi
echo "hammer: seed $seed (MORBI_HAMMER_SEED=$seed plays the same keys again)"
RANDOM=$seed

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "hammer: $tool is not installed; skipping"
    exit 77
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/morbi-hammer-XXXXXX")"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb chooses a free display itself and writes its number to fd 3: hammer runs side by side
# each get their own display, so no run closes another's window.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "hammer: Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# The game's settings file is the test's own, not the user's.
export XDG_CONFIG_HOME="$work/config"
# In a sanitizer build the desktop's own libraries (D-Bus, Xlib) keep allocations until the
# process ends; leaks of the game's code are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# What a player at the game types, as xdotool key names: replies to the questions, stakes, names
# and Enter, with keys the game must ignore or refuse mixed in.
chunks=("s Return d Return" "d Return s Return" "plus Return minus Return" "minus Return plus Return"
        "s Return plus Return" "d Return minus Return" "5 0 0 0 Return" "1 0 0 0 0 Return" "period 5 Return"
        "Return" "Return" "Return" "M a r i o Return" "BackSpace" "Escape" "space" "F1" "Up" "Left" "Tab"
        "egrave" "agrave" "n Return" "1 e 4 0 Return" "minus 0 Return" "n a n Return")
reset_board() {
  : >"$1"
  for _ in $(seq 1 20); do printf '"       ",0\r\n' >>"$1"; done
}

# 20 records of a quoted name, a comma and a number, each ended by CR LF.
board_ok() {
  local file="$1"
  [ "$(wc -l <"$file")" -eq 20 ] || return 1
  ! LC_ALL=C grep -qvaE $'^"[^"]*",-?([0-9]+|[0-9]*\\.[0-9]+)\r$' "$file"
}

failures=0
for round in $(seq 1 "$rounds"); do
  dir="$work/round$round"
  mkdir -p "$dir/home"
  reset_board "$dir/graduor"
  cp "$dir/graduor" "$dir/before"
  window=""
  # A busy virtual X server can refuse a new client for a moment ("x11 not available"): then the
  # game ends at once without a window, and the round starts again once the display answers.
  for attempt in 1 2 3; do
    (cd "$dir" && HOME="$dir/home" XDG_DATA_HOME="$dir/home" SDL_AUDIODRIVER=dummy exec "$game") \
      >"$dir/out.log" 2>&1 &
    game_pid=$!
    for _ in $(seq 1 100); do
      # This round's game's own window, by its process.
      window="$(xdotool search --all --pid "$game_pid" --name '^MORBILANTESCA$' 2>/dev/null | head -1 || true)"
      [ -n "$window" ] && break
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null && break
    grep -q "cannot open a window" "$dir/out.log" || break
    wait "$game_pid" 2>/dev/null || true
    echo "hammer: round $round: the display refused the game's window (try $attempt); waiting for it to answer"
    for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  done
  if [ -z "$window" ]; then
    echo "hammer: round $round: the game window did not appear:"; cat "$dir/out.log"; failures=$((failures + 1))
    kill -9 "$game_pid" 2>/dev/null || true; game_pid=""; continue
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true

  # Hammer keys, some 150 a second, then close the window: odd rounds after 2 to 10 s, even
  # rounds after 40 to 55 s, long enough for whole games and their saves.
  if [ $((round % 2)) -eq 1 ]; then duration_ms=$((2000 + RANDOM % 8000)); else duration_ms=$((40000 + RANDOM % 15000)); fi
  end=$(( $(date +%s%3N) + duration_ms ))
  sent=0
  while [ "$(date +%s%3N)" -lt "$end" ] && kill -0 "$game_pid" 2>/dev/null; do
    batch=()
    for _ in $(seq 1 8); do
      # shellcheck disable=SC2206
      batch+=(${chunks[RANDOM % ${#chunks[@]}]})
    done
    xdotool key --delay 5 "${batch[@]}" 2>/dev/null || true
    sent=$((sent + ${#batch[@]}))
  done
  "$window_close" "$window" || echo "hammer: round $round: window_close could not send the close (status $?)"

  status=0
  for _ in $(seq 1 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "hammer: round $round: the game did not end 10 s after its window was closed"
    kill -9 "$game_pid" 2>/dev/null || true
    failures=$((failures + 1))
  fi
  wait "$game_pid" || status=$?
  game_pid=""
  if [ "$status" -ne 0 ]; then
    echo "hammer: round $round: the game exited with status $status after $sent keys:"; cat "$dir/out.log"
    failures=$((failures + 1))
  fi
  if grep -qE 'runtime error|AddressSanitizer|Segmentation|terminate called' "$dir/out.log"; then
    echo "hammer: round $round: a fault was reported:"; cat "$dir/out.log"
    failures=$((failures + 1))
  fi
  if ! board_ok "$dir/graduor"; then
    echo "hammer: round $round: the leaderboard file is damaged:"; od -c "$dir/graduor" | head -20
    failures=$((failures + 1))
  fi
  changed="unchanged"; cmp -s "$dir/graduor" "$dir/before" || changed="rewritten"
  echo "hammer: round $round: $sent keys in $((duration_ms / 1000)) s, window closed, exit $status, leaderboard $changed"
done

[ "$failures" -eq 0 ] || { echo "hammer: $failures problems (seed $seed)"; exit 1; }
echo "hammer: $rounds rounds, no problem"
