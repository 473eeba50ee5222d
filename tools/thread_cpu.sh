# The CPU a game's threads use, from each one's /proc/<pid>/task/<tid>/schedstat, sourced by
# tools/measure_window.sh. The game's process id is in $game_pid.
#   cpu_over SECONDS       "<sound ns> <other ns> <seconds>": what the threads used meanwhile
#   idle_percent SECONDS   the same in percent of one core, in words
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
