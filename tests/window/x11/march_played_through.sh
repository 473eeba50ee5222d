#!/usr/bin/env bash
# The game left alone: the title box shows at start-up, then the title page and the whole march: the title page's credits
# line shows while the march plays; the introduction's text follows the march; closing the
# window then ends the game cleanly.
source "$(dirname "$0")/fixture.sh"
start_display

start_game_window "$work/stderr"
expect_title_box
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
close_game "closing the window after the march"
finish
