#!/usr/bin/env bash
# --help, --version and a bad option end at once with status 0, 0 and 2. The game needs no
# network library of its own: --class loads the class client from lib/morbilantesca beside its
# bin/, which says why a class that does not answer cannot be joined.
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
if ldd "$game" | grep -E "libcurl|libssl|libcrypto"; then
  fail "the game itself links a network library (the class client is to be a module loaded with --class)"
fi
if [ -e "$(dirname "$game")/../lib/morbilantesca/libmorbilantesca-class-client.so" ]; then
  status=0
  "$game" --class http://127.0.0.1:1 >"$work/out-class" 2>"$work/stderr-class" || status=$?
  [ "$status" -eq 1 ] && grep -q "^morbilantesca: the class server at http://127.0.0.1:1 cannot be reached" "$work/stderr-class" ||
    fail "--class with no server ended with status $status, saying: $(cat "$work/stderr-class")"
fi
finish
