#!/usr/bin/env bash
# A key ends the introduction's pause (the pendulum's free run replaces the text); closing the
# window then ends the game within a second with status 0.
source "$(dirname "$0")/fixture.sh"
start_display

if start_skipping_march "$work/stderr"; then
  sleep 0.5
  xdotool key space
  for _ in $(seq 50); do invitation_shown || break; sleep 0.1; done
  invitation_shown && fail "a key typed into the window did not end the introduction's key pause"
  close_game "closing the window"
else
  fail "the introduction did not show after a key skipped the march"
fi
finish
