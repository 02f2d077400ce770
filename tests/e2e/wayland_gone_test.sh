#!/usr/bin/env bash
# The compositor going away under the Wayland window (a crash, the session ending): weston,
# headless with its pixman renderer, is killed halfway through the growing of the centre line,
# and the show (graphics_part, from graphics start) ends with exit code 255 within a second, as
# on a close request, the terminal cleared and its mode put back.
# Usage: wayland_gone_test.sh GRAPHICS_PART_PROGRAM INTRO_CAPTURE_PROGRAM
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
intro_capture=$2
need_tool weston weston

capture_show "$intro_capture"
grow_ms=$((($(call_ms 2 start) + $(call_ms 2 end)) / 2 - $(call_ms 1 start)))

runtime_dir=$work/runtime
mkdir -m 700 "$runtime_dir"
XDG_RUNTIME_DIR=$runtime_dir weston --backend=headless-backend.so --use-pixman \
  --socket=intro-wayland --width=1330 --height=1010 >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null || true; end_everything' EXIT
wait_until 30 test -S "$runtime_dir/intro-wayland" ||
  fail "weston did not start: $(cat "$work/weston.log")"

start_in_pane "" env XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY=intro-wayland "$graphics_part"
# The Wayland window's buffers are shared memory of its own name.
window_open() { grep -q intro-window "/proc/$pid/maps" 2>/dev/null; }
wait_until 10 window_open || fail_with_state "no Wayland window opened"
sleep_until_ms "$grow_ms"
end_requested_ms=$(ms_since_start)
kill "$weston_pid"
wait_for_exit 10
expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
  "the time of the exit (ms)"
expect_terminal_restored
expect_status 255
expect_blank_screen
echo "exit $status $((run_ms - end_requested_ms)) ms after weston was killed at $end_requested_ms ms"
