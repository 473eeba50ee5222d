#!/usr/bin/env bash
# Both ways of drawing (the game's own scaler and SDL's renderer) show the same window with the
# Italian bar; the Italian that F1 chose opens with the bar next time; a --captions choice holds
# for its own run only.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

# F1 from off chooses the Italian captions, which the settings file then remembers.
if start_at_invitation "$work/stderr-chosen" --captions off; then
  press F1
  wait_for_geometry "640 528" || fail "F1 from off did not bring the bar: $(geometry)"
  wait_for_bar || fail "F1 from off did not show the caption's text in the bar"
  sleep 0.5
  dump italian
  close_game "closing the window after F1"
  grep -qx "captions = it" "$settings" || fail "F1's Italian was not remembered: $(cat "$settings")"
else
  fail "with --captions off the introduction did not show"
  finish
fi

# SDL's renderer draws the same window as the game's own scaler.
if renderer=software start_at_invitation "$work/stderr-renderer" --captions it; then
  sleep 0.5
  expect_same renderer italian 0 0 640 528 "SDL's renderer shows the window with the Italian bar otherwise"
  close_game "closing the renderer's window"
else
  fail "with SDL's software renderer the introduction did not show"
fi

# The remembered Italian opens with the bar; --captions off holds for its own run only.
if start_at_invitation "$work/stderr-remembered"; then
  wait_for_geometry "640 528" || fail "the remembered captions did not open the window with the bar: $(geometry)"
  expect_same remembered italian 0 0 640 528 "the remembered captions are not the Italian ones"
  close_game "closing the window with remembered captions"
else
  fail "with remembered captions the introduction did not show"
fi
layout=plain
if start_at_invitation "$work/stderr-once" --captions off; then
  close_game "closing the window with --captions off"
  grep -qx "captions = it" "$settings" || fail "--captions off was remembered over F1's choice: $(cat "$settings")"
else
  fail "with --captions off over remembered ones the introduction did not show"
fi
finish
