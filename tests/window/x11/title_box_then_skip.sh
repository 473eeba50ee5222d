#!/usr/bin/env bash
# The window opens with its title and shows the title box; a key typed while it shows skips
# the march: the introduction's text follows at once, in cyan on black, and waits for a fresh key.
source "$(dirname "$0")/fixture.sh"
start_display

start_game_window "$work/stderr"
# The key waits in the buffer while the title box shows.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key space
expect_title_box

# The introduction follows in a moment (well before the 25 s of the march, even in a slow
# sanitizer build).
wait_for_invitation 100 || fail "a key during the title box did not skip the march to the introduction within 10 s"
# The key was used up by the skip: the introduction still waits for a fresh one.
sleep 0.5
invitation_shown || fail "the key that skipped the march also ended the introduction's key pause"
close_game "closing the window"
finish
