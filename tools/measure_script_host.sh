#!/usr/bin/env bash
# Measures a whole game on the script host: morbilantesca-replay plays the key script
# tools/bench/whole_game.keys on the clock 10:20:30 (start-up with the march, introduction,
# name, example, four tests with stakes, podium, leaderboard, closing menu) under GNU time,
# writing its picture and text dump at every wait for input as it always does. Prints the
# peak resident memory, the CPU time (user + system) and the wall time.
#
#   tools/measure_script_host.sh [BUILD_DIR]        (default: build)
#
# Needs GNU time (/usr/bin/time, package "time"). The game's CPU time without the dumps is the
# benchmark BM_WholeScriptedGame (build/bin/morbilantesca-bench).
set -euo pipefail
export LC_ALL=C

build_dir=${1:-build}
replay=$(realpath "$build_dir/bin/morbilantesca-replay")
keys=$(realpath "$(dirname "$0")/bench/whole_game.keys")
[ -x /usr/bin/time ] || { echo "measure_script_host: GNU time is needed (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dir"

status=0
/usr/bin/time -f "%M %U %S %e" -o "$work/time" \
  "$replay" --keys "$keys" --clock 10:20:30 --dir "$work/dir" --out "$work/out" 2>"$work/stderr" || status=$?
if [ "$status" -ne 0 ]; then
  echo "measure_script_host: the game did not end from its closing menu (status $status):" >&2
  cat "$work/stderr" >&2
  exit 1
fi

waits=$(find "$work/out" -name '[0-9]*.png' | wc -l)
read -r kb user sys wall <"$work/time"
awk -v kb="$kb" -v user="$user" -v sys="$sys" -v wall="$wall" -v waits="$waits" 'BEGIN {
  printf "whole scripted game on the script host (%d waits for input, each dumped):\n", waits
  printf "  peak resident memory: %.1f MB (target < 20 MB)\n", kb / 1024
  printf "  CPU time: %.2f s (user %.2f s, system %.2f s; target < 0.5 s), wall time %.2f s\n",
         user + sys, user, sys, wall
}'
