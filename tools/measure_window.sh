#!/usr/bin/env bash
# Measures the window game under a virtual X server with the dummy sound driver, playing one
# whole game with keys typed into the window:
#   - start-up: from the exec of the game to the first picture presented in the window
#     (MORBI_FRAME_LOG's wall-clock time against the shell's $EPOCHREALTIME just before exec);
#   - the title march's length on the sound clock (from the host's tone log, MORBI_TONE_LOG),
#     how late each tone's first sample was against its time, and the sound device's sleeps;
#   - the CPU the game uses while it waits at a key pause (the introduction's first page), at
#     the name entry and while the introduction's free run plays, in percent of one core, from
#     each thread's /proc/<pid>/task/<tid>/schedstat (the sound device's thread apart);
#   - the pace of the animation, from the clock times at which the 300 Hz ticks were scheduled
#     (one tick a display; each run begins with its 800 Hz beep): the introduction's free run
#     (42 displays) and each test's hidden run and replay (21 displays). A run's wall time is
#     its first tick's start to its last tick's start (the measured steps) plus the last
#     display's own 50 ms, so it counts every display once; the spread of one step is the
#     median and the 99th percentile (nearest rank) of all tick-to-tick intervals;
#   - how long a presented frame took (render, scale, present) and how many rows it drew, and
#     the timed waits that returned late, from the frame log;
#   - the peak resident memory, VmHWM from /proc/<pid>/status, read until the game ends from
#     its closing menu; and, first, that of a game started with no options in the default
#     window (960×792 on this script's 1280×1024 screen) 4 s after its start, at the title
#     page, with whether it mapped any network library (libcurl, OpenSSL);
#   - each frame's own work (rendering the screen's image and scaling it into the window) and
#     its present (the desktop taking the pixels) apart, the slowest 1 % of frames step by step,
#     and the 99th percentile against a memcpy of the window's pixels (morbilantesca-bench's
#     BM_WindowPixelsCopy at the window's size, when the benchmarks are built);
#   - where the start-up went, from the "# startup" lines of the frame log.
#
#   tools/measure_window.sh [--load] [BUILD_DIR]        (default: build)
#
# --load keeps every core busy while the game is measured: one busy loop per core (nproc),
# started by this script before the game and stopped when it ends (each is also stopped by
# `timeout` after 240 s, whatever happens to the script).
#
# MEASURE_KEEP=DIR keeps the game's tone and frame logs there.
#
# Needs Xvfb and xdotool; takes about 80 s. Exit status 0 when the game was played through,
# whatever the figures; 1 when it could not be.
set -euo pipefail
export LC_ALL=C

# Every argument is taken or refused: a --load after the folder, or a second folder, would
# otherwise be ignored and the run would measure something else than asked.
usage="usage: tools/measure_window.sh [--load] [BUILD_DIR]"
load=0
build_dir=""
for arg in "$@"; do
  case "$arg" in
    --load) load=1 ;;
    -*) echo "measure_window: unknown option $arg; $usage" >&2; exit 1 ;;
    *)
      [ -z "$build_dir" ] || { echo "measure_window: one build folder only ($build_dir, then $arg); $usage" >&2; exit 1; }
      build_dir=$arg
      ;;
  esac
done
build_dir=${build_dir:-build}
[ -x "$build_dir/bin/morbilantesca" ] || { echo "measure_window: no game at $build_dir/bin/morbilantesca (build it first)" >&2; exit 1; }
game=$(realpath "$build_dir/bin/morbilantesca")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure_window: $tool is needed (apt-get install xvfb xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
title_pid=""
# shellcheck source=tools/busy_loops.sh
. "$(dirname "$0")/busy_loops.sh"
cleanup() {
  stop_load
  if [ -n "${MEASURE_KEEP:-}" ]; then
    mkdir -p "$MEASURE_KEEP" && cp "$work"/tones.log "$work"/frames.log "$MEASURE_KEEP"/ 2>/dev/null || true
  fi
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$title_pid" ] && kill "$title_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

give_up() {
  echo "measure_window: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "the game said:" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# Xvfb picks a free display itself and tells us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

if [ "$load" = 1 ]; then
  start_load "$(nproc)" 240
fi

find_window() {  # the game's window id, waited for up to 10 s; empty when none appeared
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name '^MORBILANTESCA$' 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# ---- The title page in the default window: the peak memory 4 s after start ----------------
# No options and settings of its own, as a player first starts the game; ended by the script.
mkdir -p "$work/title/run" "$work/title/xdg" "$work/title/config"
cp "$(dirname "$game")/graduor" "$work/title/run/"
(
  cd "$work/title/run"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/title/xdg" XDG_CONFIG_HOME="$work/title/config"
  exec "$game"
) 2>"$work/title/stderr" &
title_pid=$!
title_window=$(find_window)
[ -n "$title_window" ] || give_up "no window titled MORBILANTESCA appeared for the title page"
title_size=$(xdotool getwindowgeometry "$title_window" 2>/dev/null | awk '/Geometry:/ { print $2 }')
sleep 4
title_hwm_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$title_pid/status" 2>/dev/null || true)
title_network=$(grep -o -E 'lib(curl|ssl|crypto)[^/]*\.so[.0-9]*' "/proc/$title_pid/maps" 2>/dev/null | sort -u | tr '\n' ' ' || true)
kill "$title_pid" 2>/dev/null || true
wait "$title_pid" 2>/dev/null || true
title_pid=""
[ -n "$title_hwm_kb" ] || give_up "the game at its title page ended before its memory was read"

# The game keeps its leaderboard in its current folder when one is there, so the player's own
# is never touched; its settings are a fresh folder's, so neither the player's remembered window
# nor F-key choices change what is measured, and none is written back. The window is the one
# docs/performance.md names: 1280×960 (scale 4) without the caption bar.
mkdir -p "$work/run" "$work/xdg" "$work/config"
cp "$(dirname "$game")/graduor" "$work/run/"
(
  cd "$work/run"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/config"
  export MORBI_TONE_LOG="$work/tones.log" MORBI_FRAME_LOG="$work/frames.log"
  printf '%s\n' "$EPOCHREALTIME" >"$work/launch"
  exec "$game" --scale 4 --captions off
) 2>"$work/stderr" &
game_pid=$!

window=$(find_window)
[ -n "$window" ] || give_up "no window titled MORBILANTESCA appeared"
window_size=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry:/ { print $2 }')

# ---- The march: wait until no tone has been scheduled for 3 s ----------------------------
last_size=-1
quiet=0
for _ in $(seq 600); do
  sleep 0.1
  size=$(stat -c %s "$work/tones.log" 2>/dev/null || echo 0)
  if [ "$size" = "$last_size" ] && [ "$size" != 0 ]; then quiet=$((quiet + 1)); else quiet=0; fi
  last_size=$size
  [ "$quiet" -ge 30 ] && break
done
[ "$quiet" -ge 30 ] || give_up "the march did not end within a minute"
cp "$work/tones.log" "$work/march.log"

# ---- Idle at the key pause of the introduction's first page ------------------------------
# shellcheck source=tools/thread_cpu.sh
. "$(dirname "$0")/thread_cpu.sh"
idle_pause=$(idle_percent 10)

# ---- Keys ----------------------------------------------------------------------------------
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
press() {  # xdotool key names
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.15
  done
}
ticks_logged() { awk '!/^#/ && $3 == 300 && $4 + 0 == 0.3 { n++ } END { print n + 0 }' "$work/tones.log"; }
ticks_expected=0
# A key that starts a run of `displays` displays; returns once its last display is over.
run_with() {  # key displays
  ticks_expected=$((ticks_expected + $2))
  press "$1"
  for _ in $(seq 200); do
    [ "$(ticks_logged)" -ge "$ticks_expected" ] && { sleep 0.3; return 0; }
    sleep 0.05
  done
  give_up "the run started by $1 did not sound its $2 ticks within 10 s"
}

# The CPU while the free run plays: its key, its 2.1 s and 0.3 s after it, followed for 2.6 s.
cpu_over 2.6 >"$work/run_cpu" &
cpu_pid=$!
run_with space 42           # the introduction's free run
wait "$cpu_pid"
press space space           # the explanation, then the opening screen and the name entry
sleep 1
idle_name=$(idle_percent 10)
xdotool type --delay 100 Ada
press Return                 # the name
run_with space 21            # the example's own screen, then its hidden run
press S Return S Return
run_with space 21            # its replay
press space space            # the verdict; the screen after the example
answers=("S Return D Return" "plus Return minus Return" "S Return plus Return" "D Return minus Return")
for test in 0 1 2 3; do
  run_with space 21          # the test's own screen, then its hidden run
  # shellcheck disable=SC2086
  press ${answers[$test]} 1 0 0 Return
  run_with space 21          # its replay
  press space
done

# ---- The result, the leaderboard and the closing menu; the peak memory till the end -------
# A lost game goes from the result straight to the closing menu, a placed one shows the
# leaderboard first: an empty reply answers no either way.
read_hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null || true; }
hwm_kb=$(read_hwm)
press Return Return N Return N Return N Return N Return
for _ in $(seq 200); do
  kb=$(read_hwm)
  [ -n "$kb" ] && hwm_kb=$kb
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$game_pid" 2>/dev/null; then give_up "the game did not end from its closing menu"; fi
wait "$game_pid" || true
game_pid=""
stop_load

# ---- The yardstick for a frame: a memcpy of the window's pixels -----------------------------
# The median of five runs of the benchmark at the window's size, after the game, in ms; empty
# without the benchmarks or at a size they do not measure.
copy_ms=""
bench="$build_dir/bin/morbilantesca-bench"
if [ -x "$bench" ] && [[ "$window_size" =~ ^([0-9]+)x([0-9]+)$ ]]; then
  copy_ms=$("$bench" --benchmark_filter="^BM_WindowPixelsCopy/${BASH_REMATCH[1]}/${BASH_REMATCH[2]}\$" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"?$/ && $5 ~ /us/ { printf "%.4f", $3 / 1000 }' || true)
fi

# ---- Figures -------------------------------------------------------------------------------
# shellcheck source=tools/window_figures.sh
. "$(dirname "$0")/window_figures.sh"
print_figures "$load" "$idle_pause" "$idle_name" "$hwm_kb" "$window_size" "$title_hwm_kb" "$title_size" \
  "$title_network" "$copy_ms"
