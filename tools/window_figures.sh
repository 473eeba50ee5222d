# The figures of a measured window game, from the logs it left in $work (tones.log, march.log,
# frames.log, launch, run_cpu, stderr), sourced by tools/measure_window.sh and printed by
#   print_figures LOAD IDLE_PAUSE IDLE_NAME HWM_KB WINDOW_SIZE [TITLE_HWM_KB TITLE_SIZE TITLE_NETWORK COPY_MS]
# LOAD 1 when busy loops ran beside the game; the idle figures as idle_percent gave them; the
# peak resident memory in kB; the window's size as the X server gave it (WxH); the peak memory
# of a game at its title page in the default window, that window's size and the network
# libraries it mapped (none: empty); a memcpy of the measured window's pixels in ms (empty when
# not measured).
print_figures() {
  local load=$1 idle_pause=$2 idle_name=$3 hwm_kb=$4 window_size=${5:-unknown}
  local title_hwm_kb=${6:-} title_size=${7:-unknown} title_network=${8:-} copy_ms=${9:-}
  echo "machine: $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
    "$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), Xvfb, SDL renderer $(awk '/^# renderer/ { print $3 }' "$work/frames.log")"
  echo "window: $window_size"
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

  sort -n -k3 "$work/frames" | awk -v copy="$copy_ms" '
    { v[++n] = $3 }
    END {
      r = int(0.99 * n); if (r < 0.99 * n) r++
      printf "a presented frame (render, upload, present; %d frames): median %.3f ms, 99th percentile %.3f ms, most %.3f ms (target median <= 1 ms, 99th percentile <= 2 ms)\n",
             n, 1000 * v[int((n + 1) / 2)], 1000 * v[r], 1000 * v[n]
      if (copy > 0)
        printf "  its 99th percentile: %.1f times a memcpy of the window'"'"'s pixels (%.3f ms) (target <= 5 times)\n", 1000 * v[r] / copy, copy
      else
        print "  a memcpy of the window'"'"'s pixels: not measured (morbilantesca-bench not built, or not at this size)"
    }'
  # Each frame's steps (logs with six fields): rendering the screen's image, scaling it into the
  # window (the rest of the frame) and the present.
  awk 'NF >= 6 { printf "%.6f %.6f %.6f %d %.6f\n", $5, $3 - $5 - $6, $6, $4, $3 }' "$work/frames" >"$work/steps"
  if [ -s "$work/steps" ]; then
    local step
    for step in 1:render 2:scale 3:present; do
      sort -n -k"${step%%:*}" "$work/steps" | awk -v k="${step%%:*}" -v name="${step#*:}" '
        { v[++n] = $k }
        END {
          r = int(0.99 * n); if (r < 0.99 * n) r++
          printf "  %-8s median %.3f ms, 99th percentile %.3f ms, most %.3f ms\n", name, 1000 * v[int((n + 1) / 2)], 1000 * v[r], 1000 * v[n]
        }'
    done
    sort -n -r -k5 "$work/steps" | awk '
      { line[++n] = sprintf("%.3f (%.3f + %.3f + %.3f, %d rows)", 1000 * $5, 1000 * $1, 1000 * $2, 1000 * $3, $4) }
      END {
        k = int(n / 100); if (k < 1) k = 1
        printf "  the slowest %d frames, ms (render + scale + present, rows drawn):", k
        for (i = 1; i <= k; i++) printf "%s %s", (i > 1 ? ";" : ""), line[i]
        print ""
      }'
  fi

  awk '/^# late wait/ { n++; late = 1000 * ($5 - $4); if (late > most) most = late }
    END { printf "timed waits that returned over 0.2 ms late: %d, the latest %.2f ms after its deadline\n", n, most }' "$work/frames.log"
  sort -n -k4 "$work/frames" | awk 'NF >= 4 { v[++n] = $4 } END {
    if (n) printf "rows a frame drew: median %d, most %d\n", v[int((n + 1) / 2)], v[n] }'

  awk -v kb="$hwm_kb" 'BEGIN { printf "peak resident memory (VmHWM): %.1f MB (target < 80 MB)\n", kb / 1024 }'
  if [ -n "$title_hwm_kb" ]; then
    awk -v kb="$title_hwm_kb" -v size="$title_size" -v net="$title_network" 'BEGIN {
      printf "peak resident memory at the title page, 4 s after start, default window %s: %.1f MB (target <= 16.5 MB); network libraries mapped: %s\n",
             size, kb / 1024, net == "" ? "none" : net }'
  fi

  if [ -s "$work/stderr" ]; then
    echo "the game said:"
    cat "$work/stderr"
  fi
}
