#!/usr/bin/env bash
# Alt+Enter and F11 switch full screen and never reach the program: the key pause holds.
source "$(dirname "$0")/fixture.sh"
start_display

if start_skipping_march "$work/stderr"; then
  for keys in alt+Return alt+Return F11 F11; do
    xdotool key "$keys"
    sleep 0.5
  done
  sleep 0.5
  invitation_shown || fail "Alt+Enter or F11 reached the program: the introduction's key pause did not hold"
  close_game "closing the window"
else
  fail "the introduction did not show after a key skipped the march"
fi
finish
