#!/usr/bin/env bash
# The whole show in real time, in a terminal and a window on an X server of its own: it ends with
# exit code 0 on a cleared terminal with echo back, it lasts what the capture tool's timeline of the
# same show says (its pauses and refresh waits) within 1%, and at moments well inside long pauses
# the window shows what the capture tool's stills of those moments show: the title card before
# and after its byline, both caption cards and the complete credits card (whose colour comes from
# the flicker's random palette, so there only the colour numbers are compared).
# Usage: whole_show_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM COMPARE_WINDOW_SHOT_PROGRAM
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
compare_window_shot=$3

capture_show_moments "$intro_capture"

# 1920x1080 takes the 640x480 picture twice over, centred, with room left on every side.
start_xvfb 1920x1080x24
start_in_pane "$display" "$intro"
sleep_until_ms 2000
expect_quiet_terminal

await_window after-report
window_geometry=$(xwininfo -id "$window")
geometry_field() {
  awk -F ': *' -v field="$1" '$1 ~ field { print $2 }' <<<"$window_geometry"
}
[ "$(geometry_field 'Absolute upper-left X')" = 320 ] &&
  [ "$(geometry_field 'Absolute upper-left Y')" = 60 ] &&
  [ "$(geometry_field 'Width')" = 1280 ] && [ "$(geometry_field 'Height')" = 960 ] ||
  fail "the window should be 1280x960 at 320,60 on the 1920x1080 screen: $window_geometry"

expect_stills_at_moments window "$compare_window_shot" 320 60 2

wait_for_exit $(((show_ms - $(ms_since_start)) / 1000 + 60))
expect_status 0
expect_blank_screen
expect_terminal_restored
! xdotool search --name '^intro$' >/dev/null || fail "the window is still there"
expect_show_on_time
