#!/usr/bin/env bash
# Ctrl+C (SIGINT) ends the game as closing the window does, and a missing sound device is
# reported once.
source "$(dirname "$0")/fixture.sh"
start_display

start_game "$work/stderr-sigint" SDL_AUDIODRIVER=no_such_driver
if window=$(find_window); then
  sleep 0.5
  kill -INT "$game_pid"
  expect_clean_end "Ctrl+C"
  game_pid=""
  grep -q "^morbilantesca: no sound device (.*); playing silently$" "$work/stderr-sigint" ||
    fail "a missing sound device was not reported as one line on stderr"
else
  fail "without a sound device no window appeared"
fi
finish
