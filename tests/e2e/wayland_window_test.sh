#!/usr/bin/env bash
# The window on a Wayland compositor with no X server in reach of the program (DISPLAY unset):
# weston, on an X server of its own, with its desktop shell, its output 1330x1010 device pixels at
# SCALE device pixels to one of its own (1, or 2 as a desktop scaled to 200%). The show from
# graphics start (graphics_part) opens a window, whose picture stands in whole device pixels (1x:
# 640x480 with the margin for a panel and a title bar does not fit twice): weston's screenshot of a moment well inside the title card's pauses shows
# exactly what the capture tool's still of that moment shows. F11 typed into it takes the whole
# output, where the picture stands twice over at 25,25 device pixels, and a later moment is
# compared so too; each picture pixel 2x2 device pixels, stretched by nothing. Ctrl-C typed into
# the window then breaks the show with exit code 255, the terminal cleared and its mode put back.
# weston draws its pointer into its screenshots: the pointer is left in the output's top-left
# corner, outside the picture.
# Usage: wayland_window_test.sh GRAPHICS_PART_PROGRAM INTRO_CAPTURE_PROGRAM
#        COMPARE_WINDOW_SHOT_PROGRAM SCALE
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
intro_capture=$2
compare_window_shot=$3
scale=$4

capture_show "$intro_capture"
graphics_ms=$(call_ms 1 start)
moment_names=(title-and-underline complete-title-card)
moment_ms=($(($(call_ms 4 start) + 3000)) $(($(call_ms 4 end) - 2500)))
capture_show "$intro_capture" --still "${moment_ms[0]}" --still "${moment_ms[1]}"

start_xvfb 1400x1100x24
runtime_dir=$work/runtime
mkdir -m 700 "$runtime_dir" "$work/shots"
need_tool weston weston
XDG_RUNTIME_DIR=$runtime_dir weston --backend=x11-backend.so --use-pixman --debug \
  --socket=intro-wayland --width=$((1330 / scale)) --height=$((1010 / scale)) --scale="$scale" \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null || true; end_everything' EXIT
wait_until 30 test -S "$runtime_dir/intro-wayland" ||
  fail "weston did not start: $(cat "$work/weston.log")"
weston_window() {
  xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }'
}
wait_until 30 test -n "$(weston_window)" || fail "weston shows no window on the X server"
xdotool mousemove 1 1

start_in_pane "" env XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY=intro-wayland "$graphics_part"
# weston_shot FILE: a screenshot of weston's output as a binary PPM.
weston_shot() {
  rm -f "$work/shots/"*
  (cd "$work/shots" && XDG_RUNTIME_DIR=$runtime_dir WAYLAND_DISPLAY=intro-wayland \
    weston-screenshooter) || fail_with_state "weston-screenshooter failed"
  convert "$work/shots/"*.png -strip "ppm:$1"
}
# shows_black X Y: whether weston's output shows black there.
shows_black() {
  weston_shot "$work/probe.ppm"
  [ "$(convert "$work/probe.ppm" -format "%[fx:255*r],%[fx:255*g],%[fx:255*b]" \
    -crop "1x1+$1+$2" info:)" = 0,0,0 ]
}
# The window covers the output's middle once it is up (black, above the centre line), and on the
# whole screen the corner too, which shows the desktop's background before.
wait_until 20 shows_black 665 300 || fail_with_state "no window on Wayland"

# compare_moment INDEX LEFT TOP SCALE: weston's screenshot at the moment against its still.
compare_moment() {
  local name=${moment_names[$1]} ms=${moment_ms[$1]}
  sleep_until_ms $((ms - graphics_ms))
  weston_shot "$work/$name.ppm"
  "$compare_window_shot" "$work/$name.ppm" "$capture_dir/still-$ms.png" "$2" "$3" "$4" ||
    fail_with_state "the window on Wayland does not show the $name as it should"
  echo "the window on Wayland shows the $name at $ms ms of the show (at ${4}x)"
}
compare_moment 0 find find 1

# A key pressed before weston gave the new window the keyboard goes nowhere: F11 is pressed again
# until it takes.
for attempt in 1 2 3 4; do
  xdotool windowfocus --sync "$(weston_window)" key F11
  ! wait_until 2 shows_black 1329 1009 || break
  [ "$attempt" -lt 4 ] || fail_with_state "F11 did not take the whole screen"
done
compare_moment 1 25 25 2

# Taken before the key is sent: the program may end before xdotool does.
end_requested_ms=$(ms_since_start)
xdotool windowfocus --sync "$(weston_window)" key ctrl+c
wait_for_exit 10
expect_status 255
# No earlier than the request, read before it was sent; within the second the program promises.
expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
  "the time of the exit (ms)"
expect_terminal_restored
expect_blank_screen
echo "exit 255 $((run_ms - end_requested_ms)) ms after Ctrl-C in the window"
