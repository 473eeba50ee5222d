#!/usr/bin/env bash
# The sound device SDL finds by itself: the game's one line at most, none of the sound library's
# own (on a machine without a sound card ALSA would write a line for each step).
source "$(dirname "$0")/fixture.sh"
start_display

(cd "$work/run" && exec env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=x11 "$game" --no-march) >/dev/null 2>"$work/stderr-sound" &
game_pid=$!
if window=$(find_window); then
  sleep 0.5
  close_game "closing the window"
  [ "$(wc -l <"$work/stderr-sound")" -le 1 ] && ! grep -q "^ALSA lib" "$work/stderr-sound" ||
    fail "looking for a sound device wrote more than the game's own line: $(cat "$work/stderr-sound")"
else
  fail "with the sound device SDL finds no window appeared"
fi
finish
