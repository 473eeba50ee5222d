#!/usr/bin/env bash
# Runs a test command again and again while busy loops keep cores busy, as
# tools/measure_window.sh --load does, and counts the runs that fail: the way to find a test
# that passes alone but not on a loaded machine (a newcomer's ./build.sh test runs everything at
# once).
#
#   tools/repeat_under_load.sh [--loops L] [--parallel P] RUNS COMMAND [ARG]...
#
# L busy loops (default: one per core) run while RUNS runs of COMMAND go P at a time (default
# 1). Each run gets MORBI_RUN set to its number, for a work folder of its own. The output of a
# failed run is kept in the folder the script names at the end; the script ends with status 1
# when any run failed.
set -uo pipefail

loops=$(nproc)
parallel=1
while [ $# -gt 0 ]; do
  case "$1" in
    --loops) loops=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]] || ! [[ "$loops" =~ ^[0-9]+$ ]] || ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/repeat_under_load.sh [--loops L] [--parallel P] RUNS COMMAND [ARG]..." >&2
  exit 2
fi
runs=$1
shift

logs=$(mktemp -d "${TMPDIR:-/tmp}/repeat-under-load.XXXXXX")
# shellcheck source=tools/busy_loops.sh
. "$(dirname "$0")/busy_loops.sh"
trap stop_load EXIT
start_load "$loops" 86400  # until the runs end (the trap stops them)

began=$SECONDS
failed=0
run=0
while [ "$run" -lt "$runs" ]; do
  batch=()
  for _ in $(seq "$parallel"); do
    [ "$run" -lt "$runs" ] || break
    run=$((run + 1))
    (MORBI_RUN=$run "$@" >"$logs/run-$run.log" 2>&1) &
    batch+=("$!:$run")
  done
  for entry in "${batch[@]}"; do
    if wait "${entry%%:*}"; then
      rm -f "$logs/run-${entry#*:}.log"
    else
      failed=$((failed + 1))
      echo "run ${entry#*:} failed: $(grep -m1 FAIL "$logs/run-${entry#*:}.log" || tail -1 "$logs/run-${entry#*:}.log")"
    fi
  done
done
stop_load
echo "$failed of $runs runs failed under $loops busy loops, $parallel at a time, in $((SECONDS - began)) s"
[ "$failed" -eq 0 ] && rmdir "$logs" 2>/dev/null
[ "$failed" -eq 0 ] || { echo "their output: $logs"; exit 1; }
