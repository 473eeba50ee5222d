#!/usr/bin/env bash
# The real game in a window, under a virtual X server with the dummy sound driver.
#
#   window_test.sh GAME WINDOW_PROBE WINDOW_CLOSE [march]
#
# By default a key typed while the title box shows skips the march:
#   - the window opens with its title and shows the title box;
#   - the introduction's text follows at once, in cyan on black, and waits for a fresh key;
#   - Alt+Enter and F11 switch full screen and never reach the program: the key pause holds;
#   - without a window manager F11 lays the window over the whole display with the picture and
#     the caption bar fitted in it, and F11 again brings the window back as it was;
#   - a key ends the pause;
#   - closing the window ends the game within a second with status 0;
#   - Ctrl+C (SIGINT) ends it the same way, and a missing sound device is reported once;
#   - without a display the game says a desktop is needed and ends with status 1 within a
#     second; a driver that shows nothing runs only when asked for by name;
#   - --lab opens the observer lab's menu at once; a choice shows its screen and F leaves it;
#   - the options, under a window manager: --lesson and --no-march start the lesson's cover at
#     once, --palette and F12 choose its colours, --fullscreen and F11 the full screen (which
#     Esc never leaves), --mute keeps a missing sound device quiet, --scale the window's size;
#   - the window's size, full screen and palette are remembered in the settings file; a window
#     larger than the desktop is made to fit; a damaged file is said in one line and rewritten;
#   - the caption bar: with captions on, the picture above the bar is the picture of the same
#     wait with captions off, pixel for pixel, and the bar holds the caption's text; both ways of
#     drawing (the game's own scaler and SDL's renderer) show the same window; F1 steps through
#     Italian, English and off, never reaching the program, the window growing and shrinking by
#     the bar (after full screen too); F1's choice is remembered, a --captions choice is not;
#     full screen shows both;
#   - --help, --version and a bad option end at once with status 0, 0 and 2.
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
for tool in Xvfb xdotool xwd openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing; the window test needs the packages xvfb, xdotool, x11-apps and openbox" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
wm_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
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
# The server has said its number; on a loaded machine it may still be a moment from taking
# clients, and a game started before then finds no desktop. Wait until it answers.
answered=""
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && { answered=yes; break; }
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$answered" ]; then
  echo "FAIL: Xvfb on $DISPLAY did not answer within 10 s:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
# The game's settings file is the test's own, not the user's.
export XDG_CONFIG_HOME="$work/config"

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

# Pixels of each standard colour over text cells: prints the probe's lines. The picture is
# looked for above the caption bar unless `layout` is set to "plain" (a run with --captions off).
shot=0
layout=bar
colours() {  # columns row1 col1 row2 col2
  shot=$((shot + 1))
  xwd -id "$window" -silent >"$work/shot$shot.xwd" 2>/dev/null || return 1
  "$probe" "$work/shot$shot.xwd" "$@" $([ "$layout" = bar ] && echo bar)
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

# No window manager runs yet: full screen is the game's own, the window laid over the whole
# display with the picture and the caption bar fitted in it, and F11 brings the window back.
window_size() {
  xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }'
}
bar_shown() {  # the bar below the picture, with its text in the instruction colour
  local counts
  xwd -id "$window" -silent >"$work/bare.xwd" 2>/dev/null || return 1
  counts=$("$probe" --bar "$work/bare.xwd")
  [ "$(awk '$1 == "background" { print $2 }' <<<"$counts")" -gt 20000 ] &&
    [ "$(awk '$1 == "instruction" { print $2 }' <<<"$counts")" -gt 200 ]
}
windowed=$(window_size)
xdotool key F11
covered=""
for _ in $(seq 100); do
  [ "$(window_size)" = "1280 1024" ] && bar_shown && { covered=yes; break; }
  sleep 0.05
done
[ -n "$covered" ] || fail "F11 without a window manager did not fit the picture and the bar to the display: $(window_size), $("$probe" --bar "$work/bare.xwd" | tr '\n' ' ')"
xdotool key F11
for _ in $(seq 100); do [ "$(window_size)" = "$windowed" ] && break; sleep 0.05; done
[ "$(window_size)" = "$windowed" ] || fail "F11 again without a window manager did not bring back the $windowed window: $(window_size)"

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

# ---- The sound device SDL finds by itself: the game's one line at most, none of the sound
# library's own (on a machine without a sound card ALSA would write a line for each step).
(cd "$work/run" && exec env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=x11 "$game" --no-march) >/dev/null 2>"$work/stderr-sound" &
game_pid=$!
if window=$(find_window); then
  sleep 0.5
  "$close_window" "$window"
  expect_clean_end "closing the window"
  [ "$(wc -l <"$work/stderr-sound")" -le 1 ] && ! grep -q "^ALSA lib" "$work/stderr-sound" ||
    fail "looking for a sound device wrote more than the game's own line: $(cat "$work/stderr-sound")"
else
  fail "with the sound device SDL finds no window appeared"
fi
game_pid=""

# ---- No display ----------------------------------------------------------------------------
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

# ---- The command line ------------------------------------------------------------------------
"$game" --help >"$work/help" 2>&1 || fail "--help ended with status $?"
grep -q "^usage: morbilantesca" "$work/help" && grep -q -- "--palette standard|bright" "$work/help" ||
  fail "--help did not print the usage: $(cat "$work/help")"
"$game" -V >"$work/version" 2>&1 || fail "-V ended with status $?"
grep -q "^morbilantesca [0-9][0-9.]*$" "$work/version" || fail "-V did not print the version: $(cat "$work/version")"
status=0
"$game" --scale 0 >"$work/out-bad" 2>"$work/stderr-bad" || status=$?
[ "$status" -eq 2 ] || fail "--scale 0 ended with status $status, not 2"
[ ! -s "$work/out-bad" ] && head -1 "$work/stderr-bad" | grep -q "^morbilantesca: --scale '0' is not" &&
  grep -q "^usage:" "$work/stderr-bad" || fail "--scale 0 was not named with the usage on stderr: $(cat "$work/stderr-bad")"

# ---- The options and the settings, under a window manager -----------------------------------
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xdotool search --class openbox >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
settings="$XDG_CONFIG_HOME/morbilantesca/settings.ini"
mkdir -p "$(dirname "$settings")"

geometry() {  # prints "W H" of the game's window
  xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }'
}
# Whole-screen colours of the lesson's cover: its palette 1 in low or high intensity.
cover_in() {  # standard|bright
  local c
  c=$(colours 40 1 1 25 40) || return 1
  if [ "$1" = bright ]; then
    [ "$(count 11 "$c")" -gt 100 ] && [ "$(count 15 "$c")" -gt 100 ] && [ "$(count 3 "$c")" -eq 0 ] && [ "$(count 7 "$c")" -eq 0 ]
  else
    [ "$(count 3 "$c")" -gt 100 ] && [ "$(count 7 "$c")" -gt 100 ] && [ "$(count 11 "$c")" -eq 0 ] && [ "$(count 15 "$c")" -eq 0 ]
  fi
}
wait_for_cover() {  # standard|bright
  for _ in $(seq 80); do cover_in "$1" && return 0; sleep 0.1; done
  return 1
}
press() {  # key
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key "$1"
  sleep 0.6
}

# A remembered window larger than the desktop; the lesson at once; no word of the missing
# sound device when muted; F12 switches to the bright palette; the new size is remembered.
# Without the caption bar, the fitted window shows the picture at a whole multiple, unblended.
layout=plain
printf '[window]\nwidth = 5000\nheight = 4000\npalette = standard\n' >"$settings"
(cd "$work/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=no_such_driver "$game" --lesson --no-march --mute --captions off) \
  >/dev/null 2>"$work/stderr-options" &
game_pid=$!
if window=$(find_window); then
  wait_for_cover standard || fail "--lesson --no-march did not show the lesson's cover in 8 s: $(echo $c)"
  read -r w h <<<"$(geometry)"
  [ "$w" -le 1280 ] && [ "$h" -le 1024 ] && [ "$w" -ge 1000 ] || fail "a 5000x4000 window was not fitted to the desktop: ${w}x$h"
  # Unchanged in the window, the fitted size is what is remembered.
  "$close_window" "$window"
  expect_clean_end "closing the window with a fitted size"
  grep -qx "width = $w" "$settings" && grep -qx "height = $h" "$settings" ||
    fail "the fitted size ${w}x$h was not remembered: $(cat "$settings")"
  (cd "$work/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=no_such_driver "$game" --lesson --no-march --mute --captions off) \
    >/dev/null 2>"$work/stderr-options" &
  game_pid=$!
  window=$(find_window) || fail "with --lesson --no-march --mute no window appeared again"
  wait_for_cover standard || fail "the cover did not come again: $(echo $c)"
  [ "$(geometry)" = "$w $h" ] || fail "the remembered ${w}x$h window opened as $(geometry)"
  press F12
  cover_in bright || fail "F12 did not switch the cover to the bright palette: $(echo $c)"
  xdotool windowsize "$window" 800 600
  sleep 0.6
  "$close_window" "$window"
  expect_clean_end "closing the window after F12"
  grep -q "sound" "$work/stderr-options" && fail "--mute still looked for a sound device: $(cat "$work/stderr-options")"
  grep -qx "width = 800" "$settings" && grep -qx "height = 600" "$settings" && grep -qx "palette = bright" "$settings" &&
    grep -qx "fullscreen = no" "$settings" || fail "the window's size and palette were not remembered: $(cat "$settings")"
else
  fail "with --lesson --no-march --mute no window appeared"
fi
game_pid=""
layout=bar

# The observer lab: --lab opens its menu at once, brown text on the lesson's red (the standard
# palette, whatever the settings remember); choosing rod 1's angle shows the directions that
# cannot be told (rows 17-18, blank on the menu); F leaves and the game ends cleanly.
layout=plain
lab_rows() {  # row1 row2: brown text over red there
  local c
  c=$(colours 40 "$1" 1 "$2" 40) || return 1
  [ "$(count 6 "$c")" -gt 50 ] && [ "$(count 4 "$c")" -gt 50 ]
}
(cd "$work/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --lab --mute --captions off --palette standard) \
  >/dev/null 2>"$work/stderr-lab" &
game_pid=$!
if window=$(find_window); then
  for _ in $(seq 80); do lab_rows 1 1 && break; sleep 0.1; done
  lab_rows 1 1 || fail "--lab did not show the lab's menu heading: $(echo $c)"
  lab_rows 17 18 && fail "the lab's menu already shows text on rows 17-18"
  press 2
  press Return
  lab_rows 17 18 || fail "choosing rod 1's angle did not show what cannot be told: $(echo $c)"
  press f
  expect_clean_end "F on the lab's observability screen"
else
  fail "with --lab no window appeared"
fi
game_pid=""
layout=bar

# A damaged settings file; full screen and the standard palette chosen on the command line,
# for this run only: Esc reaches the program and leaves full screen as it is, F11 leaves it.
printf 'width = \001\002\377\n' >"$settings"
(cd "$work/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" --lesson --no-march --palette standard \
  --window --fullscreen --scale 2) >/dev/null 2>"$work/stderr-damaged" &
game_pid=$!
if window=$(find_window); then
  wait_for_cover standard || fail "--palette standard did not show the cover in the standard colours: $(echo $c)"
  [ "$(geometry)" = "1280 1024" ] || fail "--fullscreen did not start full screen: $(geometry)"
  press Escape
  [ "$(geometry)" = "1280 1024" ] || fail "Esc left full screen: $(geometry)"
  press F11
  [ "$(geometry)" = "640 528" ] || fail "F11 did not leave full screen for the --scale 2 window with its bar: $(geometry)"
  "$close_window" "$window"
  expect_clean_end "closing the window after a damaged settings file"
  [ "$(wc -l <"$work/stderr-damaged")" -eq 1 ] && grep -q "settings file .* is damaged" "$work/stderr-damaged" ||
    fail "a damaged settings file was not said in one line: $(cat "$work/stderr-damaged")"
  cmp -s "$settings.damaged" <(printf 'width = \001\002\377\n') || fail "no copy of the damaged settings file was kept"
  grep -qx "\[window\]" "$settings" && grep -qx "fullscreen = no" "$settings" && grep -qx "palette = standard" "$settings" ||
    fail "the damaged settings file was not rewritten: $(cat "$settings")"
else
  fail "with a damaged settings file no window appeared"
fi
game_pid=""

# ---- The caption bar --------------------------------------------------------------------------
rm -f "$settings"
# Starts the game at the introduction's key pause and sets window; the rest of the arguments
# are the game's options.
start_at_invitation() {  # stderr-file option...
  local err=$1
  shift
  (cd "$work/run" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ${renderer:+SDL_RENDER_DRIVER=$renderer} \
    "$game" --no-march --mute --scale 2 "$@") >/dev/null 2>"$err" &
  game_pid=$!
  window=$(find_window) || return 1
  for _ in $(seq 100); do invitation_shown && return 0; sleep 0.1; done
  return 1
}
dump() {  # name: the window as it is now
  xwd -id "$window" -silent >"$work/$1.xwd" 2>/dev/null
}
differing() {  # a b x y w h
  "$probe" --same "$work/$1.xwd" "$work/$2.xwd" "$3" "$4" "$5" "$6"
}
bar_count() {  # dump colour
  "$probe" --bar "$work/$1.xwd" | awk -v c="$2" '$1 == c { print $2 }'
}
# The rectangle of the dump must be the reference's, pixel for pixel.
expect_same() {  # dump reference x y w h what
  local n
  n=$(differing "$2" "$1" "$3" "$4" "$5" "$6")
  [ "$n" = 0 ] || fail "$7 (in $n pixels)"
}
close_game() {  # what
  "$close_window" "$window"
  expect_clean_end "$1"
  game_pid=""
}

layout=plain
if start_at_invitation "$work/stderr-plain" --captions off; then
  [ "$(geometry)" = "640 480" ] || fail "--captions off --scale 2 did not open the window of old: $(geometry)"
  sleep 0.5
  dump plain
  close_game "closing the window without captions"
else
  fail "with --captions off the introduction did not show"
fi
layout=bar
if start_at_invitation "$work/stderr-en" --captions en; then
  [ "$(geometry)" = "640 528" ] || fail "--captions en --scale 2 did not grow the window by the bar's 48 rows: $(geometry)"
  sleep 0.5
  dump english
  expect_same english plain 0 0 640 480 "with captions the picture above the bar differs from the one without"
  [ "$(bar_count english instruction)" -gt 200 ] && [ "$(bar_count english other)" -eq 0 ] ||
    fail "the bar holds no caption text in its colours: $("$probe" --bar "$work/english.xwd" | tr '\n' ' ')"
  press F1
  [ "$(geometry)" = "640 480" ] || fail "F1 from English did not take the bar away: $(geometry)"
  invitation_shown || fail "F1 reached the program: the introduction's key pause ended"
  layout=plain
  dump off
  expect_same off plain 0 0 640 480 "without the bar after F1 the picture differs from the one of --captions off"
  layout=bar
  press F1
  [ "$(geometry)" = "640 528" ] || fail "F1 from off did not bring the bar back: $(geometry)"
  dump italian
  n=$(differing english italian 0 480 640 48)
  [ "$n" -gt 100 ] || fail "F1 from off did not show the Italian caption in place of the English one ($n pixels differ)"
  expect_same italian english 0 0 640 480 "with the Italian bar the picture changed"
  invitation_shown || fail "F1 reached the program: the introduction's key pause ended"
  close_game "closing the window after F1"
  grep -qx "captions = it" "$settings" || fail "F1's Italian was not remembered: $(cat "$settings")"
else
  fail "with --captions en the introduction did not show"
fi

# SDL's renderer draws the same window as the game's own scaler.
if renderer=software start_at_invitation "$work/stderr-renderer" --captions it; then
  sleep 0.5
  dump renderer
  expect_same renderer italian 0 0 640 528 "SDL's renderer shows the window with the Italian bar otherwise"
  close_game "closing the renderer's window"
else
  fail "with SDL's software renderer the introduction did not show"
fi

# The remembered Italian opens with the bar; --captions off holds for its own run only.
if start_at_invitation "$work/stderr-remembered"; then
  [ "$(geometry)" = "640 528" ] || fail "the remembered captions did not open the window with the bar: $(geometry)"
  dump remembered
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
layout=bar

# Full screen: the picture and the bar fitted together and centred.
if start_at_invitation "$work/stderr-full" --captions en --fullscreen; then
  [ "$(geometry)" = "1280 1024" ] || fail "--fullscreen did not start full screen: $(geometry)"
  dump full
  [ "$(bar_count full background)" -gt 20000 ] && [ "$(bar_count full instruction)" -gt 200 ] ||
    fail "full screen shows no caption bar below the picture: $("$probe" --bar "$work/full.xwd" | tr '\n' ' ')"
  # The bar taken away in full screen: the window comes back without it.
  press F1
  press F11
  [ "$(geometry)" = "640 480" ] || fail "after F1 in full screen, F11 did not bring back the window without the bar: $(geometry)"
  close_game "closing the full-screen window with the bar"
else
  fail "full screen with captions did not show the introduction in its place"
fi

finish
