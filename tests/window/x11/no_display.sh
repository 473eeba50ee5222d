#!/usr/bin/env bash
# Without a display the game says a desktop is needed and ends with status 1 within a second;
# a driver that shows nothing runs only when asked for by name.
source "$(dirname "$0")/fixture.sh"

no_display() {  # label stderr-file [environment]
  local label=$1 err=$2
  shift 2
  local began=$EPOCHREALTIME status=0
  (cd "$work/run" && env "$@" "$game") >/dev/null 2>"$err" || status=$?
  local took_ms=$(( (${EPOCHREALTIME/./} - ${began/./}) / 1000 ))
  [ "$status" -eq 1 ] || fail "$label: the game ended with status $status, not 1"
  [ "$took_ms" -lt 1000 ] || fail "$label: the game took $took_ms ms to say so"
  [ "$(wc -l <"$err")" -eq 1 ] &&
    grep -q "^morbilantesca: cannot open a window (.*); a graphical desktop is needed$" "$err" ||
    fail "$label: the game did not say in one line that a desktop is needed: $(cat "$err")"
}
no_display "a display that cannot be reached" "$work/stderr-nodisplay" DISPLAY=:no_such_display SDL_VIDEODRIVER=x11
no_display "no display named" "$work/stderr-nodisplay2" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
no_display "an unreachable display, no driver named" "$work/stderr-nodisplay3" -u SDL_VIDEODRIVER DISPLAY=:no_such_display

# A driver that shows nothing, asked for by name, runs the game (as tools do).
(cd "$work/run" && exec env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --mute) \
  >/dev/null 2>"$work/stderr-offscreen" &
game_pid=$!
if wait_ends 1; then
  fail "with SDL_VIDEODRIVER=offscreen the game did not run: $(cat "$work/stderr-offscreen")"
else
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
fi
game_pid=""
finish
