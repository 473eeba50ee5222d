#!/usr/bin/env bash
# A damaged settings file is said in one line, kept aside and rewritten; full screen and the
# standard palette chosen on the command line hold for this run only: Esc reaches the program
# and leaves full screen as it is, F11 leaves it for the --scale window with its bar.
source "$(dirname "$0")/fixture.sh"
start_display
start_window_manager

printf 'width = \001\002\377\n' >"$settings"
start_game "$work/stderr-damaged" -- --lesson --no-march --palette standard --window --fullscreen --scale 2
if window=$(find_window); then
  wait_for_cover standard || fail "--palette standard did not show the cover in the standard colours: $(echo $c)"
  wait_for_geometry "1280 1024" || fail "--fullscreen did not start full screen: $(geometry)"
  press Escape
  [ "$(geometry)" = "1280 1024" ] || fail "Esc left full screen: $(geometry)"
  press F11
  wait_for_geometry "640 528" || fail "F11 did not leave full screen for the --scale 2 window with its bar: $(geometry)"
  close_game "closing the window after a damaged settings file"
  [ "$(wc -l <"$work/stderr-damaged")" -eq 1 ] && grep -q "settings file .* is damaged" "$work/stderr-damaged" ||
    fail "a damaged settings file was not said in one line: $(cat "$work/stderr-damaged")"
  cmp -s "$settings.damaged" <(printf 'width = \001\002\377\n') || fail "no copy of the damaged settings file was kept"
  grep -qx "\[window\]" "$settings" && grep -qx "fullscreen = no" "$settings" && grep -qx "palette = standard" "$settings" ||
    fail "the damaged settings file was not rewritten: $(cat "$settings")"
else
  fail "with a damaged settings file no window appeared"
fi
finish
