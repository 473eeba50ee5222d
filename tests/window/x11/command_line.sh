#!/usr/bin/env bash
# --help, --version and a bad option end at once with status 0, 0 and 2.
source "$(dirname "$0")/fixture.sh"

"$game" --help >"$work/help" 2>&1 || fail "--help ended with status $?"
grep -q "^usage: morbilantesca" "$work/help" && grep -q -- "--palette standard|bright" "$work/help" ||
  fail "--help did not print the usage: $(cat "$work/help")"
"$game" -V >"$work/version" 2>&1 || fail "-V ended with status $?"
grep -q "^morbilantesca [0-9][0-9.]*$" "$work/version" || fail "-V did not print the version: $(cat "$work/version")"
status=0
"$game" --scale 0 >"$work/out-bad" 2>"$work/stderr-bad" || status=$?
[ "$status" -eq 2 ] || fail "--scale 0 ended with status $status, not 2"
[ ! -s "$work/out-bad" ] && head -1 "$work/stderr-bad" | grep -q "^morbilantesca: --scale '0' is not" &&
  grep -q "^usage:" "$work/stderr-bad" || fail "--scale 0 was not named with the usage on stderr: $(cat "$work/stderr-bad")"
finish
