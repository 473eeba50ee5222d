#!/usr/bin/env bash
# The caption bar: with captions on, the picture above the bar is the picture of the same wait
# with captions off, pixel for pixel, and the bar holds the caption's text; F1 steps through
# Italian, English and off, never reaching the program, the window growing and shrinking by the
# bar; F1's choice is remembered.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

layout=plain
if start_at_invitation "$work/stderr-plain" --captions off; then
  wait_for_geometry "640 480" || fail "--captions off --scale 2 did not open the window of old: $(geometry)"
  sleep 0.5
  dump plain
  close_game "closing the window without captions"
else
  fail "with --captions off the introduction did not show"
  finish
fi
layout=bar
if start_at_invitation "$work/stderr-en" --captions en; then
  wait_for_geometry "640 528" || fail "--captions en --scale 2 did not grow the window by the bar's 48 rows: $(geometry)"
  sleep 0.5
  expect_same english plain 0 0 640 480 "with captions the picture above the bar differs from the one without"
  [ "$(bar_count english instruction)" -gt 200 ] && [ "$(bar_count english other)" -eq 0 ] ||
    fail "the bar holds no caption text in its colours: $("$probe" --bar "$work/english.xwd" | tr '\n' ' ')"
  press F1
  wait_for_geometry "640 480" || fail "F1 from English did not take the bar away: $(geometry)"
  invitation_shown || fail "F1 reached the program: the introduction's key pause ended"
  layout=plain
  expect_same off plain 0 0 640 480 "without the bar after F1 the picture differs from the one of --captions off"
  layout=bar
  press F1
  wait_for_geometry "640 528" || fail "F1 from off did not bring the bar back: $(geometry)"
  for _ in $(seq 20); do
    dump italian
    n=$(differing english italian 0 480 640 48)
    [ "$n" -gt 100 ] && break
    sleep 0.1
  done
  [ "$n" -gt 100 ] || fail "F1 from off did not show the Italian caption in place of the English one ($n pixels differ)"
  expect_same italian english 0 0 640 480 "with the Italian bar the picture changed"
  invitation_shown || fail "F1 reached the program: the introduction's key pause ended"
  close_game "closing the window after F1"
  grep -qx "captions = it" "$settings" || fail "F1's Italian was not remembered: $(cat "$settings")"
else
  fail "with --captions en the introduction did not show"
fi
finish
