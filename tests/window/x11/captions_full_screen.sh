#!/usr/bin/env bash
# Full screen shows the picture and the caption bar fitted together; the bar taken away by F1
# in full screen, F11 brings the window back without it.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

if start_at_invitation "$work/stderr-full" --captions en --fullscreen; then
  wait_for_geometry "1280 1024" || fail "--fullscreen did not start full screen: $(geometry)"
  wait_for_bar || fail "full screen shows no caption bar below the picture: $("$probe" --bar "$work/bare.xwd" | tr '\n' ' ')"
  press F1
  press F11
  wait_for_geometry "640 480" || fail "after F1 in full screen, F11 did not bring back the window without the bar: $(geometry)"
  close_game "closing the full-screen window with the bar"
else
  fail "full screen with captions did not show the introduction in its place"
fi
finish
