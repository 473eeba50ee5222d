# The fixture every case of the window test sources: its own virtual X server (and, when asked,
# a window manager), a fresh folder and settings file, and the helpers that look at the game's
# window. A case is run as
#
#   CASE.sh GAME WINDOW_PROBE WINDOW_CLOSE
#
# and ends with `finish`: status 0 when every check held, else 1 with each failed check named.
# Each case has a server of its own, so cases that run at the same time never see each other's
# windows, keyboard focus or window manager.
set -uo pipefail

game=$1
probe=$2
close_window=$3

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
  echo "window case passed"
  exit 0
}

# The game's settings file is the case's own, not the user's.
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/morbilantesca/settings.ini"
mkdir -p "$(dirname "$settings")" "$work/run"

# In a sanitizer build the desktop's own libraries (D-Bus, Xlib) keep allocations until the
# process ends; leaks of the game's code are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Starts the virtual X server, 1280×1024, and sets DISPLAY; the case ends when it cannot.
start_display() {
  # Xvfb chooses a free display and writes its number to fd 3. -noreset: an X server starts
  # afresh when its last client leaves, and a client that comes meanwhile (the game, after the
  # probe below has gone) is refused, "x11 not available", the more often the busier the machine.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: Xvfb on $DISPLAY did not answer within 10 s:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}

# A window manager on the display, for the cases that need one (remembered sizes, full screen).
start_window_manager() {
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do xdotool search --class openbox >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
}

# Starts the game in the case's folder with the x11 and dummy sound drivers; sets game_pid.
start_game() {  # stderr-file [environment...] [-- option...]
  local err=$1
  shift
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  (cd "$work/run" && exec env --default-signal=INT SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ${renderer:+SDL_RENDER_DRIVER=$renderer} "${environment[@]}" "$game" "$@") >/dev/null 2>"$err" &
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

# Starts the game as start_game does and sets window; the case ends when no window appears.
start_game_window() {  # as start_game
  start_game "$@"
  window=$(find_window) && return 0
  fail "no window titled MORBILANTESCA appeared"
  finish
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

# The title box shows first, for a moment while the files load: light green (10) on black in
# rows 7-11, columns 9-31 of the 40-column screen. The first frame may take a moment (a
# sanitizer build starts slowly); the box stays 1.5 s.
title_box_shown() {
  c=$(colours 40 7 9 11 31) || return 1
  [ "$(count 10 "$c")" -ge 500 ] && [ "$(others "0 10" "$c")" -eq 0 ]
}
expect_title_box() {
  for _ in $(seq 12); do title_box_shown && return 0; sleep 0.1; done
  fail "the title box is not light green on black at start-up: $(echo $c)"
}

# The introduction's text, cyan (3) on black, waiting for a key.
invitation_shown() {
  local c
  c=$(colours 40 5 1 15 40) || return 1
  [ "$(count 3 "$c")" -gt 1000 ] && [ "$(others "0 3" "$c")" -eq 0 ]
}
wait_for_invitation() {  # tenths of a second
  for _ in $(seq "$1"); do invitation_shown && return 0; sleep 0.1; done
  return 1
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
close_game() {  # what
  "$close_window" "$window"
  expect_clean_end "$1"
  game_pid=""
}

geometry() {  # prints "W H" of the game's window
  xdotool getwindowgeometry "$window" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }'
}
# Waits up to 5 s for the window to take the size: on a loaded machine the window manager and
# the game may take more than a moment to lay it out after a key.
wait_for_geometry() {  # "W H"
  for _ in $(seq 50); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
press() {  # key
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key "$1"
  sleep 0.6
}

# The game started as a player starts it, a key typed at once: it waits in the buffer while
# the title box shows, and the start-up's look at the keyboard finds it and skips the march.
# Sets window; false when the introduction did not follow within 10 s.
start_skipping_march() {  # stderr-file
  start_game "$1"
  window=$(find_window) || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key space
  wait_for_invitation 100
}

# Starts the game at the introduction's key pause and sets window; the rest of the arguments
# are the game's options.
start_at_invitation() {  # stderr-file option...
  local err=$1
  shift
  start_game "$err" -- --no-march --mute --scale 2 "$@"
  window=$(find_window) || return 1
  wait_for_invitation 100
}

# The caption bar below the picture, with its text in the instruction colour.
bar_shown() {
  local counts
  xwd -id "$window" -silent >"$work/bare.xwd" 2>/dev/null || return 1
  counts=$("$probe" --bar "$work/bare.xwd")
  [ "$(awk '$1 == "background" { print $2 }' <<<"$counts")" -gt 20000 ] &&
    [ "$(awk '$1 == "instruction" { print $2 }' <<<"$counts")" -gt 200 ]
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
# The rectangle of a dump of the window as it is now must be the reference's, pixel for pixel.
# The dump is taken again for up to 2 s while it differs: under load the game may be a frame
# late to draw after a key or a resize.
expect_same() {  # dump reference x y w h what
  local n
  for _ in $(seq 20); do
    dump "$1"
    n=$(differing "$2" "$1" "$3" "$4" "$5" "$6")
    [ "$n" = 0 ] && return 0
    sleep 0.1
  done
  fail "$7 (in $n pixels)"
}
# Waits up to 2 s for the caption bar to show its text.
wait_for_bar() {
  for _ in $(seq 20); do bar_shown && return 0; sleep 0.1; done
  return 1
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
