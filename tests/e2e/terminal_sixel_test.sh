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
source "$(dirname "$0")/terminal_display_lib.sh"
# An xterm has no pane to read; failures show the screenshots' verdicts instead.
pane_screen() {
  echo "(an xterm)"
}
intro=$1
intro_capture=$2
compare_window_shot=$3
pty_relay=$4
link=$5

capture_stills "$intro_capture"
show_ms=$(call_ms 17 end)
# Each moment lies at least 2.5 s inside a pause.
moment_names=(title-and-underline complete-title-card first-caption second-caption credits)
moment_ms=(
  $(($(call_ms 4 start) + 3000))
  $(($(call_ms 4 end) - 2500))
  $(($(call_ms 8 start) + 2500))
  $(($(call_ms 13 start) + 2500))
  $(($(call_ms 16 end) - 4000))
)
capture_stills "$intro_capture" "${moment_ms[@]}"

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

for index in "${!moment_ms[@]}"; do
  name=${moment_names[$index]}
  ms=${moment_ms[$index]}
  sleep_until_ms "$ms"
  late_ms=$(($(ms_since_start) - ms))
  [ "$late_ms" -le 1000 ] || fail "the screenshot of the $name came $late_ms ms late"
  screenshot "$work/$name.ppm"
  palette_option=()
  [ "$name" = credits ] && palette_option=(--random-palette)
  "$compare_window_shot" "$work/$name.ppm" "$capture_dir/still-$ms.png" 0 0 1 --tolerance 2 \
    "${palette_option[@]}" || fail "the xterm does not show the $name as it should at $ms ms"
  echo "the xterm shows the $name at $ms ms"
done

wait_for_exit $(((show_ms - $(ms_since_start)) / 1000 + 60))
expect_status 0
screenshot "$work/end.ppm"
expect_cleared_xterm "$work/end.ppm"
expect_terminal_restored
expect_between "$run_ms" $((show_ms - 100)) $((show_ms + show_ms / 100)) \
  "the wall time of the show (ms)"
echo "exit 0 after $run_ms ms, the timeline's show lasts $show_ms ms"
[ "$link" = slow ] && echo "the program wrote $(<"$work/bytes") bytes through the link"
exit 0
