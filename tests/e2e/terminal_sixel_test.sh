#!/usr/bin/env bash
# The whole show in an xterm that answers as a VT340, with no window system: detection chooses
# sixel (xterm speaks no other graphics protocol), the picture stands at the top left of the text
# area, and at moments well inside long pauses it shows what the capture tool's stills of those
# moments show, within 1% per channel (sixel colours are given in whole percent): the title card
# before and after its byline, both caption cards and the complete credits card (whose colour
# comes from the flicker's random palette, so there only the colour numbers are compared). The
# show lasts what the timeline says within 1%, and ends with exit code 0 on a cleared xterm with
# the cursor shown and the terminal's mode put back. With "slow", the program's output reaches the
# xterm through a link of 1 MB/s, a tenth of what the spiral's flicker alone would take: the show
# must keep its timeline all the same.
# Usage: terminal_sixel_test.sh INTRO INTRO_CAPTURE COMPARE_WINDOW_SHOT PTY_RELAY direct|slow
source "$(dirname "$0")/e2e_lib.sh"
# An xterm has no pane to read; failures show the screenshots' verdicts instead.
pane_screen() {
  echo "(an xterm)"
}
intro=$1
intro_capture=$2
compare_window_shot=$3
pty_relay=$4
link=$5

# start_in_xterm PROGRAM [ARGUMENT]...: runs the program, with no display of its own, through
# pane_runner.sh in a 120x40 xterm at the top left of the X screen, with no border, answering as a
# VT340 with 256 colour registers; sets `start_us`, `pid`, `pane_tty` and the xterm's text area:
# `area_width_px`, `area_height_px`, `cell_width_px`, `cell_height_px`.
start_in_xterm() {
  need_tool xterm xterm
  terminal_command=("${xterm_command[@]}" -geometry 120x40+0+0 -e)
  start_in_terminal "$@"
  local geometry
  geometry=$(xwininfo -id "$(xdotool search --class xterm | head -n 1)")
  area_width_px=$(awk -F ': *' '$1 ~ /Width/ { print $2 }' <<<"$geometry")
  area_height_px=$(awk -F ': *' '$1 ~ /Height/ { print $2 }' <<<"$geometry")
  cell_width_px=$((area_width_px / 120))
  cell_height_px=$((area_height_px / 40))
}

# pixel FILE X Y: the colour of one pixel of a screenshot.
pixel() {
  convert "$1" -format "%[pixel:p{$2,$3}]" info:
}

# colours_in FILE WIDTHxHEIGHT+X+Y: how many colours a part of a screenshot holds.
colours_in() {
  convert "$1" -crop "$2" +repage -format %k info:
}

# expect_cleared_xterm FILE: the text area is blank but for the cursor, shown in the first cell.
expect_cleared_xterm() {
  local background
  background=$(pixel "$1" $((area_width_px - 1)) $((area_height_px - 1)))
  [ "$(colours_in "$1" "${area_width_px}x$((area_height_px - cell_height_px))+0+$cell_height_px")" = 1 ] &&
    [ "$(colours_in "$1" "$((area_width_px - cell_width_px))x${cell_height_px}+${cell_width_px}+0")" = 1 ] &&
    [ "$(pixel "$1" $((area_width_px - 1)) 0)" = "$background" ] ||
    fail "the xterm is not cleared"
  [ "$(pixel "$1" $((cell_width_px / 2)) $((cell_height_px / 2)))" != "$background" ] ||
    fail "the xterm shows no cursor in its first cell"
}

capture_show_moments "$intro_capture"

start_xvfb 1024x768x24
program=("$intro")
[ "$link" = slow ] && program=("$pty_relay" --rate 1000000 --bytes "$work/bytes" -- "$intro")
start_in_xterm "${program[@]}"
[ "$area_width_px" -ge 640 ] && [ "$area_height_px" -ge 480 ] ||
  fail "the xterm's text area of ${area_width_px}x$area_height_px cannot take 640x480"
# The relay holds the xterm's side raw; the program's own terminal is the relay's.
if [ "$link" = direct ]; then
  sleep_until_ms 2000
  expect_quiet_terminal
fi

expect_stills_at_moments xterm "$compare_window_shot" 0 0 1 --tolerance 2

wait_for_exit $(((show_ms - $(ms_since_start)) / 1000 + 60))
expect_status 0
screenshot "$work/end.ppm"
expect_cleared_xterm "$work/end.ppm"
expect_terminal_restored
expect_show_on_time
[ "$link" = slow ] && echo "the program wrote $(<"$work/bytes") bytes through the link"
exit 0
