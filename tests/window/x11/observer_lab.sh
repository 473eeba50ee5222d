#!/usr/bin/env bash
# The observer lab: --lab opens its first screen at once, brown text on the lesson's red (the
# standard palette, whatever the settings remember); Enter gives the menu; choosing rod 1's angle
# shows the directions that cannot be told (rows 17-18, blank on the menu); F asks, Enter leaves
# and the game ends cleanly.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

layout=plain
lab_rows() {  # row1 row2: brown text over red there
  local c
  c=$(colours 40 "$1" 1 "$2" 40) || return 1
  [ "$(count 6 "$c")" -gt 50 ] && [ "$(count 4 "$c")" -gt 50 ]
}
start_game "$work/stderr-lab" -- --lab --mute --captions off --palette standard
if window=$(find_window); then
  for _ in $(seq 80); do lab_rows 1 1 && break; sleep 0.1; done
  lab_rows 1 1 || fail "--lab did not show the lab's heading"
  press Return
  sleep 0.3
  lab_rows 17 18 && fail "the lab's menu already shows text on rows 17-18"
  press 2
  press Return
  for _ in $(seq 30); do lab_rows 17 18 && break; sleep 0.1; done
  lab_rows 17 18 || fail "choosing rod 1's angle did not show what cannot be told"
  press f
  sleep 0.3
  press Return
  expect_clean_end "F and Enter on the lab's observability screen"
  game_pid=""
else
  fail "with --lab no window appeared"
fi
finish
