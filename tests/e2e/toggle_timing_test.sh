#!/usr/bin/env bash
# Toggling the whole screen keeps the show's timeline: the show from graphics start to the end of
# the title card (graphics_part) plays twice at once, each in a window on an X server of its own
# under openbox, one left alone and one toggled 100 times (F11, every 220 ms, from 1 s after its
# window appears); the toggled one ends within 0.1 s of the other.
# Usage: toggle_timing_test.sh GRAPHICS_PART_PROGRAM
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
with_window_manager=$e2e_dir/../sdl/with_window_manager.sh

# run_show NAME DISPLAY: plays the show on the display, in the background; its start and end
# (microseconds of the real-time clock) and exit status land in $work/NAME.
run_show() {
  mkdir -p "$work/$1"
  DISPLAY=$2 "$with_window_manager" bash -c '
    echo "${EPOCHREALTIME/./}" >"$0/start_us"
    "$1" </dev/null >/dev/null 2>&1
    status=$?
    echo "${EPOCHREALTIME/./}" >"$0/end_us"
    echo "$status" >"$0/status"' "$work/$1" "$graphics_part" &
}

start_xvfb 1280x1024x24
toggled_display=$display
mkdir "$work/untouched-server"
untouched_pid=""
start_own_xvfb 1280x1024x24 "$work/untouched-server" ||
  fail "the second X server did not start: $(cat "$work/untouched-server/xvfb.log")"
untouched_pid=$xvfb_pid
xvfb_pid=$(<"$work/xvfb.pid")
trap 'kill "$untouched_pid" 2>/dev/null || true; end_everything' EXIT
untouched_display=$display

run_show untouched "$untouched_display"
run_show toggled "$toggled_display"
wait_until 30 xdotool search --name '^intro$' >"$work/window" ||
  fail "no window named intro within 30 s"
xdotool windowactivate --sync "$(head -n 1 "$work/window")"
sleep 1
for _ in $(seq 100); do
  xdotool key F11
  sleep 0.22
done
for run in untouched toggled; do
  wait_until 60 test -s "$work/$run/status" || fail "the $run show still runs"
  [ "$(<"$work/$run/status")" = 0 ] || fail "the $run show ended with $(<"$work/$run/status")"
done
untouched_ms=$((($(<"$work/untouched/end_us") - $(<"$work/untouched/start_us")) / 1000))
toggled_ms=$((($(<"$work/toggled/end_us") - $(<"$work/toggled/start_us")) / 1000))
echo "untouched: $untouched_ms ms, toggled 100 times: $toggled_ms ms"
# Each show timed from its own start on the same clock, in whole ms; 100 ms either way is six
# refreshes, room for the two processes' starts and ends on a loaded machine, and less than the
# 1.7 s the 100 toggles would add if each held the show up by a frame.
expect_between "$toggled_ms" $((untouched_ms - 100)) $((untouched_ms + 100)) \
  "the toggled show's wall time (ms)"
