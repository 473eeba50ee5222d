#!/usr/bin/env bash
# No window manager: full screen is the game's own, the window laid over the whole display with
# the picture and the caption bar fitted in it, and F11 again brings the window back as it was.
source "$(dirname "$0")/fixture.sh"
start_display

if start_skipping_march "$work/stderr"; then
  windowed=$(geometry)
  xdotool key F11
  covered=""
  for _ in $(seq 100); do
    [ "$(geometry)" = "1280 1024" ] && bar_shown && { covered=yes; break; }
    sleep 0.05
  done
  [ -n "$covered" ] || fail "F11 without a window manager did not fit the picture and the bar to the display: $(geometry), $("$probe" --bar "$work/bare.xwd" | tr '\n' ' ')"
  xdotool key F11
  wait_for_geometry "$windowed" || fail "F11 again without a window manager did not bring back the $windowed window: $(geometry)"
  close_game "closing the window after full screen"
else
  fail "the introduction did not show after a key skipped the march"
fi
finish
