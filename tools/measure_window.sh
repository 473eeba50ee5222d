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
#     its closing menu;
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
# shellcheck source=tools/busy_loops.sh
. "$(dirname "$0")/busy_loops.sh"
cleanup() {
  stop_load
  if [ -n "${MEASURE_KEEP:-}" ]; then
    mkdir -p "$MEASURE_KEEP" && cp "$work"/tones.log "$work"/frames.log "$MEASURE_KEEP"/ 2>/dev/null || true
  fi
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

if [ "$load" = 1 ]; then
  start_load "$(nproc)" 240
fi

# The game keeps its leaderboard in its current folder when one is there, so the player's own
# is never touched.
mkdir -p "$work/run" "$work/xdg"
cp "$(dirname "$game")/graduor" "$work/run/"
(
  cd "$work/run"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg"
  export MORBI_TONE_LOG="$work/tones.log" MORBI_FRAME_LOG="$work/frames.log"
  printf '%s\n' "$EPOCHREALTIME" >"$work/launch"
  exec "$game"
) 2>"$work/stderr" &
game_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^MORBILANTESCA$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || give_up "no window titled MORBILANTESCA appeared"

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
# Each thread's time on a processor in nanoseconds (/proc/<pid>/task/<tid>/schedstat), summed
# into the sound device's thread (SDL names it SDLAudio...) and all the others. Threads come and
# go (the sound device's closes after silence), so the threads are read every 0.2 s and each
# one's time is added up from reading to reading: a thread that ends loses at most its last 0.2 s.
read_tasks() {  # prints "<tid> <ns> <sound|other>" for every thread
  local task ns name
  for task in /proc/"$game_pid"/task/*; do
    read -r ns _ <"$task/schedstat" 2>/dev/null || continue
    name=$(cat "$task/comm" 2>/dev/null || true)
    case "$name" in SDLAudio*) echo "${task##*/} $ns sound" ;; *) echo "${task##*/} $ns other" ;; esac
  done
}
# Follows the threads for about the given seconds; prints "<sound ns> <other ns> <seconds>":
# what they used meanwhile, and the time it was followed for.
cpu_over() {  # seconds
  local steps i
  steps=$(awk -v s="$1" 'BEGIN { print int(s / 0.2 + 0.5) }')
  {
    echo "start $EPOCHREALTIME"
    read_tasks
    for i in $(seq "$steps"); do
      sleep 0.2
      echo "sample $EPOCHREALTIME"
      read_tasks
    done
  } | awk '
    /^start / { first = 1; began = $2; next }
    /^sample / { first = 0; ended = $2; next }
    {
      tid = $1; ns = $2
      if (first) { last[tid] = ns; kind[tid] = $3; next }
      if (tid in last) used[$3] += ns - last[tid]; else used[$3] += ns  # a thread born meanwhile
      last[tid] = ns
    }
    END { printf "%d %d %.3f\n", used["sound"], used["other"], ended - began }'
}
# "<all> <sound thread>" in percent of one core over the given seconds.
idle_percent() {  # seconds
  awk -v u="$(cpu_over "$1")" 'BEGIN {
    split(u, x, " "); s = x[3]
    sound = x[1] / 1e9 / s * 100; other = x[2] / 1e9 / s * 100
    printf "%.3f %% of one core over %.1f s (sound thread %.3f %%, the rest %.3f %%)", sound + other, s, sound, other }'
}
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

# ---- Figures -------------------------------------------------------------------------------
echo "machine: $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(. /etc/os-release && echo "$PRETTY_NAME"), Xvfb, SDL renderer $(awk '/^# renderer/ { print $3 }' "$work/frames.log")"
if [ "$load" = 1 ]; then
  echo "load: $(nproc) busy loops ran beside the game, one a core"
else
  echo "load: none of our own (other work on the machine: load average $(cut -d' ' -f1-3 /proc/loadavg))"
fi
grep -v '^#' "$work/frames.log" >"$work/frames"

awk -v launch="$(cat "$work/launch")" 'NR == 1 {
  printf "start to first presented frame: %.1f ms (target <= 50 ms)\n", 1000 * ($2 - launch) }' "$work/frames"
# "# startup <stage> <wall s>" lines, each stage's end: the time since the one before.
awk -v launch="$(cat "$work/launch")" '
  /^# startup / { printf "%s  %s %.1f ms", (n++ ? "," : "  start-up:"), $3, 1000 * ($4 - (n > 1 ? last : launch)); last = $4 }
  !/^#/ && !first++ && n { printf ", first frame %.1f ms", 1000 * ($2 - last) }
  END { if (n) print "" }' "$work/frames.log"

# Each tone line: <clock when scheduled> <start> <Hz> <ticks> <MF|MB>. The march runs from the
# first tone's start to the last tone's end; every wait's lateness is in the later starts.
awk '
  /^#/ { next }
  !n { first = $2 }
  { end = $2 + $4 / 18.2; ticks += $4; n++ }
  END {
    nominal = ticks / 18.2
    printf "march: %d tones, %.1f ticks, nominal %.3f s, played %.3f s (%+.2f %%)\n",
           n, ticks, nominal, end - first, 100 * (end - first - nominal) / nominal
  }' "$work/march.log"

# "# started <scheduled> <sounded> <Hz>": how late each tone began to sound on the sound clock;
# the first after each time the device slept is the one the sleeping could make late.
awk '
  /^# sound device closed/ { closed++; asleep = 1 }
  /^# sound device opened/ { opened++; open_s[opened] = $7 }
  /^# started/ {
    late = 1000 * ($4 - $3); if (late > most) most = late; n++
    if (asleep) { woke++; if (late > most_woken) most_woken = late; asleep = 0 }
  }
  END {
    printf "tones begun: %d, at most %.3f ms after their time on the sound clock\n", n, most
    m = 0; for (i = 1; i <= opened; i++) if (open_s[i] > m) m = open_s[i]
    printf "sound device: closed %d times after silence, opened again %d times (at most %.2f ms to open); the first tone after each: at most %.3f ms after its time\n",
           closed, opened, 1000 * m, most_woken
  }' "$work/tones.log"
echo "idle at a key pause: $idle_pause (target <= 0.1 %)"
echo "idle at the name entry, cursor blinking: $idle_name"
awk -v u="$(cat "$work/run_cpu")" 'BEGIN {
  split(u, x, " "); s = x[3]
  printf "CPU while the free run plays (its key, its 2.1 s and 0.3 s after): %.2f %% of one core over %.1f s (sound thread %.2f %%) (target <= 3 %%)\n",
         (x[1] + x[2]) / 1e9 / s * 100, s, x[1] / 1e9 / s * 100 }'

echo "runs (first tick start to last tick start, plus the last display's 50 ms):"
awk -v pace=0.05 -v intervals="$work/intervals" '
  function flush(   i, d, kind) {
    if (n < 2) { n = 0; return }
    if (n == 21) {
      tests++
      kind = (tests % 2 ? "hidden run" : "replay") " of " (tests <= 2 ? "the example" : "test " int((tests - 1) / 2))
    } else if (n == 42) kind = "the free run"
    else kind = "a run"
    d = t[n - 1] - t[0] + pace
    printf "  %-26s %2d displays: %.4f s (nominal %.2f s, %+.2f %%)\n", kind, n, d, n * pace,
           100 * (d - n * pace) / (n * pace)
    if (kind ~ /hidden/) {
      hidden_sum += d
      if (!hidden_n++ || d < hidden_min) hidden_min = d
      if (d > hidden_max) hidden_max = d
    }
    for (i = 1; i < n; i++) printf "%.6f\n", t[i] - t[i - 1] > intervals
    n = 0
  }
  /^#/ { next }
  $3 == 800 { flush(); next }
  $3 == 300 && $4 + 0 == 0.3 { t[n++] = $2 }
  END {
    flush()
    printf "hidden runs of 21 displays: %d, %.4f to %.4f s, mean %.4f s (target 1.05 s +- 1 %%)\n",
           hidden_n, hidden_min, hidden_max, hidden_sum / hidden_n
  }' "$work/tones.log"

sort -n "$work/intervals" | awk '
  { v[++n] = $1 }
  END {
    median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    r = int(0.99 * n); if (r < 0.99 * n) r++
    printf "one step (tick to tick, %d intervals): median %.3f ms, 99th percentile %.3f ms, least %.3f ms, most %.3f ms (target: 99th percentile within 2 ms of 50 ms)\n",
           n, 1000 * median, 1000 * v[r], 1000 * v[1], 1000 * v[n]
  }'

sort -n -k3 "$work/frames" | awk '
  { v[++n] = $3 }
  END {
    r = int(0.99 * n); if (r < 0.99 * n) r++
    printf "a presented frame (render, upload, present; %d frames): median %.3f ms, 99th percentile %.3f ms, most %.3f ms (target median <= 1 ms, 99th percentile <= 2 ms)\n",
           n, 1000 * v[int((n + 1) / 2)], 1000 * v[r], 1000 * v[n]
  }'

awk '/^# late wait/ { n++; late = 1000 * ($5 - $4); if (late > most) most = late }
  END { printf "timed waits that returned over 0.2 ms late: %d, the latest %.2f ms after its deadline\n", n, most }' "$work/frames.log"
sort -n -k4 "$work/frames" | awk 'NF >= 4 { v[++n] = $4 } END {
  if (n) printf "rows a frame drew: median %d, most %d\n", v[int((n + 1) / 2)], v[n] }'

awk -v kb="$hwm_kb" 'BEGIN { printf "peak resident memory (VmHWM): %.1f MB (target < 80 MB)\n", kb / 1024 }'

if [ -s "$work/stderr" ]; then
  echo "the game said:"
  cat "$work/stderr"
fi
