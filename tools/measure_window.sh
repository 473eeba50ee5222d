#!/usr/bin/env bash
# Measures the window game under a virtual X server with the dummy sound driver:
#   - the title march's length on the sound clock (from the host's tone log, MORBI_TONE_LOG);
#   - the CPU the game uses while it waits at a key pause (the introduction's first page),
#     in percent of one core over 10 s, from /proc/<pid>/stat.
#
#   tools/measure_window.sh [BUILD_DIR]        (default: build)
#
# Needs Xvfb and xdotool. Targets: the march 25.5 s within 1 %, the idle CPU below 2 %.
set -euo pipefail

build_dir=${1:-build}
game=$(realpath "$build_dir/bin/morbilantesca")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure_window: $tool is needed (apt-get install xvfb xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

cd "$work"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy MORBI_TONE_LOG="$work/tones.log" "$game" 2>"$work/stderr" &
game_pid=$!

# The march: wait until no tone has been scheduled for 3 s.
last_size=-1
quiet=0
for _ in $(seq 600); do
  sleep 0.1
  size=$(stat -c %s "$work/tones.log" 2>/dev/null || echo 0)
  if [ "$size" = "$last_size" ] && [ "$size" != 0 ]; then quiet=$((quiet + 1)); else quiet=0; fi
  last_size=$size
  [ "$quiet" -ge 30 ] && break
done

# Each line: <clock when scheduled> <start> <Hz> <ticks> <MF|MB>. The march runs from the first
# tone's start to the last tone's end; every wait's lateness is in the later starts.
awk '
  NR == 1 { first = $2 }
  { end = $2 + $4 / 18.2; ticks += $4; n++ }
  END {
    nominal = ticks / 18.2
    printf "march: %d tones, %.1f ticks, nominal %.3f s, played %.3f s (%+.2f %%)\n",
           n, ticks, nominal, end - first, 100 * (end - first - nominal) / nominal
  }' "$work/tones.log"

# Idle at the key pause.
hz=$(getconf CLK_TCK)
read_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }
before=$(read_ticks)
sleep 10
after=$(read_ticks)
awk -v a="$before" -v b="$after" -v hz="$hz" 'BEGIN { printf "idle at a key pause: %.2f %% of one core over 10 s\n", 100 * (b - a) / hz / 10 }'

kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
if [ -s "$work/stderr" ]; then
  echo "the game said:"
  cat "$work/stderr"
fi
