#!/usr/bin/env bash
# Under a window manager: a remembered window larger than the desktop is made to fit and the
# fitted size remembered; --lesson --no-march show the lesson's cover at once; --mute keeps a
# missing sound device quiet; F12 switches to the bright palette; the window's new size and
# palette are remembered. Without the caption bar, the fitted window shows the picture at a
# whole multiple, unblended.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

layout=plain
printf '[window]\nwidth = 5000\nheight = 4000\npalette = standard\n' >"$settings"
start_game "$work/stderr-options" SDL_AUDIODRIVER=no_such_driver -- --lesson --no-march --mute --captions off
if window=$(find_window); then
  wait_for_cover standard || fail "--lesson --no-march did not show the lesson's cover in 8 s: $(echo $c)"
  read -r w h <<<"$(geometry)"
  [ "$w" -le 1280 ] && [ "$h" -le 1024 ] && [ "$w" -ge 1000 ] || fail "a 5000x4000 window was not fitted to the desktop: ${w}x$h"
  # Unchanged in the window, the fitted size is what is remembered.
  close_game "closing the window with a fitted size"
  grep -qx "width = $w" "$settings" && grep -qx "height = $h" "$settings" ||
    fail "the fitted size ${w}x$h was not remembered: $(cat "$settings")"
  start_game "$work/stderr-options" SDL_AUDIODRIVER=no_such_driver -- --lesson --no-march --mute --captions off
  window=$(find_window) || fail "with --lesson --no-march --mute no window appeared again"
  wait_for_cover standard || fail "the cover did not come again: $(echo $c)"
  wait_for_geometry "$w $h" || fail "the remembered ${w}x$h window opened as $(geometry)"
  press F12
  wait_for_cover bright || fail "F12 did not switch the cover to the bright palette: $(echo $c)"
  xdotool windowsize "$window" 800 600
  sleep 0.6
  close_game "closing the window after F12"
  grep -q "sound" "$work/stderr-options" && fail "--mute still looked for a sound device: $(cat "$work/stderr-options")"
  grep -qx "width = 800" "$settings" && grep -qx "height = 600" "$settings" && grep -qx "palette = bright" "$settings" &&
    grep -qx "fullscreen = no" "$settings" || fail "the window's size and palette were not remembered: $(cat "$settings")"
else
  fail "with --lesson --no-march --mute no window appeared"
fi
finish
