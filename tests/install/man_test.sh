#!/usr/bin/env bash
# The manual pages render without a warning, carry the project's version, and name every option
# that the programs' --help lists. The pages are read where they stand in the sources, as
# `man -l man/morbilantesca.6` reads them and as they are installed.
#
#   man_test.sh MAN_DIR BIN_DIR VERSION
set -euo pipefail
man_dir=$1
bin_dir=$2
version=$3
if ! command -v groff >/dev/null; then
  echo "FAIL: groff is missing; the manual page test needs the package groff-base" >&2
  exit 1
fi
fail=0
check() {  # page program
  local page=$man_dir/$1 program=$bin_dir/$2 warnings
  warnings=$(groff -ww -z -man "$page" 2>&1) || { echo "groff failed on $1: $warnings"; fail=1; }
  [ -z "$warnings" ] || { echo "groff warns on $1: $warnings"; fail=1; }
  grep -qF "\"MORBILANTESCA $version\"" "$page" || { echo "$1 does not carry version $version"; fail=1; }
  [ -x "$program" ] || return 0
  # Every long option of the usage, as roff writes it (\- for each hyphen).
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$page" || { echo "$1 does not describe $option"; fail=1; }
  done
}
check morbilantesca.6 morbilantesca
check morbilantesca-replay.1 morbilantesca-replay
check morbilantesca-class.6 morbilantesca-class
[ "$fail" = 0 ] || exit 1
echo "manual pages: ok"
