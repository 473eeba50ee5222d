# Busy loops that load the machine while a measurement or a repeated test runs, sourced by
# tools/measure_window.sh and tools/repeat_under_load.sh.
#   start_load N [SECONDS]   N busy loops, each also ended by `timeout` after SECONDS (default 600)
#   stop_load                ends them and waits for them
load_pids=()
start_load() {
  local _
  for _ in $(seq "$1"); do
    timeout "${2:-600}" sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
}
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
}
