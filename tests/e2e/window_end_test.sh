#!/usr/bin/env bash
# Ending the show while its window is open on X11, 3 s after graphics start (graphics_part,
# under openbox): Ctrl-C typed into the window breaks the show at once, with exit code 255, the
# window gone, the terminal cleared and its mode put back; a crash (SIGSEGV, as a fault in the
# video libraries raises it) ends the program by that signal with the terminal's mode put back.
# Usage: window_end_test.sh GRAPHICS_PART_PROGRAM ctrl-c|SEGV
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
ending=$2

start_xvfb 1280x1024x24
start_in_pane "$display" "$e2e_dir/../sdl/with_window_manager.sh" "$graphics_part"
await_window
xdotool windowactivate --sync "$window"
sleep_until_ms 3000
expect_quiet_terminal
# The runner's pid is the window manager's wrapper; the program is its child.
program_pid=$(pgrep -P "$pid" -f "$graphics_part" | head -n 1)
end_requested_ms=$(ms_since_start)
case $ending in
  ctrl-c) xdotool key ctrl+c ;;
  SEGV) kill -s SEGV "$program_pid" ;;
  *) fail "no such ending: $ending" ;;
esac
wait_for_exit 10
# No earlier than the request, read before it was sent; within the second the program promises.
expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
  "the time of the exit (ms)"
expect_terminal_restored
if [ "$ending" = ctrl-c ]; then
  expect_status 255
  ! xdotool search --name '^intro$' >/dev/null || fail "the window is still there"
  expect_blank_screen
else
  expect_status $((128 + $(kill -l SEGV)))
fi
echo "exit $status $((run_ms - end_requested_ms)) ms after the $ending at $end_requested_ms ms"
