#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in build-fuzz/ and runs each for SECONDS (default 30),
# all at once. Prints each target's executions and result; exits non-zero on any finding
# (a crash, a sanitizer report, an unexpected exception, a hang, or running out of memory).
#
#   tools/fuzz/run_fuzzers.sh [SECONDS]
#
# BUILD_DIR overrides the build folder; a finding's input is kept in BUILD_DIR/fuzz-findings/.
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
targets=(leaderboard sprite screen_image data_lists music turtle input_number)

cxx="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$cxx" ]; then
  echo "run_fuzzers: clang++ is needed for the fuzz targets" >&2
  exit 2
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORBI_FUZZ=ON -DMORBI_BUILD_TESTS=OFF -DMORBI_BUILD_WINDOW=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# The targets write their files to a scratch folder; in memory, saves cost no disk syncs.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

logs="$build/fuzz-logs"
findings="$build/fuzz-findings"
mkdir -p "$logs" "$findings"
pids=()
for t in "${targets[@]}"; do
  # The seed corpus stays as committed; what the fuzzer learns goes to a working corpus.
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work"
  (
    cd "$findings"
    "$build/fuzz/fuzz_$t" "$work" "$root/tools/fuzz/corpus/$t" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
      -artifact_prefix="$findings/$t-" -print_final_stats=1 >"$logs/$t.log" 2>&1
  ) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then result="no finding"; else result="FINDING (see $logs/$t.log)"; status=1; fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || echo '?')"
  printf '%-14s %10s executions in %ss: %s\n' "$t" "$runs" "$seconds" "$result"
done
exit "$status"
