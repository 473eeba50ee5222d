#!/usr/bin/env bash
# The real game in a window, under a virtual X server with the dummy sound driver.
#
#   window_test.sh GAME WINDOW_PROBE WINDOW_CLOSE [march]
#
# By default a key typed while the title box shows skips the march:
#   - the window opens with its title and shows the title box;
#   - the introduction's text follows at once, in cyan on black, and waits for a fresh key;
#   - Alt+Enter and F11 switch full screen and never reach the program: the key pause holds;
#   - a key ends the pause;
#   - closing the window ends the game within a second with status 0;
#   - Ctrl+C (SIGINT) ends it the same way, and a missing sound device is reported once;
#   - without a display the game says a desktop is needed and ends with status 1.
# With "march" the game is left alone through the title page and the whole march:
#   - the title page's credits line shows while the march plays;
#   - the introduction's text follows the march; closing the window then ends the game cleanly.
set -uo pipefail

game=$1
probe=$2
close_window=$3
mode=${4:-skip}

if [ ! -x "$close_window" ]; then
  echo "FAIL: the window_close tool was not built (the Xlib development headers, libx11-dev, are missing)" >&2
  exit 1
fi
for tool in Xvfb xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing; the window test needs the packages xvfb, xdotool and x11-apps" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "the game's stderr:" >&2
    cat "$work"/stderr* >&2 2>/dev/null
    exit 1
  fi
  echo "window test passed"
  exit 0
}

# Xvfb chooses a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"

# In a sanitizer build the desktop's own libraries (D-Bus, Xlib) keep allocations until the
# process ends; leaks of the game's code are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Starts the game in a fresh folder; sets game_pid.
start_game() {  # stderr-file [extra environment]
  local err=$1
  shift
  mkdir -p "$work/run"
  (cd "$work/run" && exec env --default-signal=INT SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" "$game") \
    >/dev/null 2>"$err" &
  game_pid=$!
}

find_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --name '^MORBILANTESCA$' 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Pixels of each standard colour over text cells: prints the probe's lines.
shot=0
colours() {  # columns row1 col1 row2 col2
  shot=$((shot + 1))
  xwd -id "$window" -silent >"$work/shot$shot.xwd" 2>/dev/null || return 1
  "$probe" "$work/shot$shot.xwd" "$@"
}
count() {  # colour lines
  awk -v c="$1" '$1 == c { print $2; found = 1 } END { if (!found) print 0 }' <<<"$2"
}
# Standard colours other than the given ones.
others() {  # "a b" lines
  awk -v keep=" $1 " '$1 != "blend" && index(keep, " " $1 " ") == 0 { n += $2 } END { print n + 0 }' <<<"$2"
}

invitation_shown() {
  local c
  c=$(colours 40 5 1 15 40) || return 1
  [ "$(count 3 "$c")" -gt 1000 ] && [ "$(others "0 3" "$c")" -eq 0 ]
}

wait_ends() {  # seconds
  local steps=$(($1 * 20))
  for _ in $(seq "$steps"); do
    kill -0 "$game_pid" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# The game must end within a second with status 0 after what was done to it.
expect_clean_end() {  # what-was-done
  if wait_ends 1; then
    local status=0
    wait "$game_pid" || status=$?
    [ "$status" -eq 0 ] || fail "$1 ended the game with status $status, not 0"
  else
    fail "$1 did not end the game within a second"
    kill "$game_pid" 2>/dev/null
  fi
}

# ---- One game: title page, march, introduction, keys, closing the window -------------------
start_game "$work/stderr"
if ! window=$(find_window); then
  fail "no window titled MORBILANTESCA appeared"
  finish
fi

# The title box shows first, for a moment while the files load: light green (10) on black in
# rows 7-11, columns 9-31 of the 40-column screen.
title_box_shown() {
  c=$(colours 40 7 9 11 31) || return 1
  [ "$(count 10 "$c")" -ge 500 ] && [ "$(others "0 10" "$c")" -eq 0 ]
}
# Unless the march is to be played, a key is typed at once: it waits in the buffer while the
# title box shows, and the start-up's look at the keyboard finds it and skips the march.
if [ "$mode" != march ]; then
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key space
fi

# The first frame may take a moment (a sanitizer build starts slowly); the box stays 1.5 s.
shown=""
for _ in $(seq 12); do
  if title_box_shown; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the title box is not light green on black at start-up: $(echo $c)"

if [ "$mode" = march ]; then
  # The title page is an 80-column screen; its credits line is light red (12) on blue (1).
  sleep 2
  c=$(colours 80 24 53 24 78)
  if [ "$(count 12 "$c")" -lt 500 ] || [ "$(count 1 "$c")" -lt 500 ] || [ "$(others "1 12" "$c")" -ne 0 ]; then
    fail "the title page's credits line is not light red on blue while the march plays: $(echo $c)"
  fi
  # The march lasts about 25.5 s; the introduction's first page follows and waits for a key.
  shown=""
  for _ in $(seq 80); do
    if invitation_shown; then shown=yes; break; fi
    sleep 0.5
  done
  [ -n "$shown" ] || fail "the introduction's text (cyan on black) did not appear after the march"
  "$close_window" "$window"
  expect_clean_end "closing the window after the march"
  game_pid=""
  finish
fi

# The key typed during the title box skipped the march: the introduction follows in a moment
# (well before the 25 s of the march, even in a slow sanitizer build).
shown=""
for _ in $(seq 100); do
  if invitation_shown; then shown=yes; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "a key during the title box did not skip the march to the introduction within 10 s"
# The key was used up by the skip: the introduction still waits for a fresh one.
sleep 0.5
invitation_shown || fail "the key that skipped the march also ended the introduction's key pause"
for keys in alt+Return alt+Return F11 F11; do
  xdotool key "$keys"
  sleep 0.5
done
sleep 0.5
invitation_shown || fail "Alt+Enter or F11 reached the program: the introduction's key pause did not hold"

# Any key ends the pause: the pendulum's free run replaces the text.
xdotool key space
sleep 1
invitation_shown && fail "a key typed into the window did not end the introduction's key pause"

"$close_window" "$window"
expect_clean_end "closing the window"
game_pid=""

# ---- Ctrl+C in the terminal, with no sound device ------------------------------------------
start_game "$work/stderr-sigint" SDL_AUDIODRIVER=no_such_driver
if window=$(find_window); then
  sleep 0.5
  kill -INT "$game_pid"
  expect_clean_end "Ctrl+C"
  grep -q "^morbilantesca: no sound device (.*); playing silently$" "$work/stderr-sigint" ||
    fail "a missing sound device was not reported as one line on stderr"
else
  fail "without a sound device no window appeared"
fi
game_pid=""

# ---- No display ----------------------------------------------------------------------------
(cd "$work/run" && DISPLAY=:no_such_display SDL_VIDEODRIVER=x11 "$game") >/dev/null 2>"$work/stderr-nodisplay"
status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with status $status, not 1"
grep -q "^morbilantesca: cannot open a window (.*); a graphical desktop is needed$" "$work/stderr-nodisplay" ||
  fail "without a display the game did not say that a desktop is needed: $(cat "$work/stderr-nodisplay")"

finish
