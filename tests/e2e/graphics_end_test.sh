#!/usr/bin/env bash
# Ending the show during the graphics phase: Ctrl-C in the terminal, the window's close request
# (what a window manager's close button sends), the window destroyed under the program (xdotool
# windowclose) or the program's connection to the display killed (xkill) each end the program
# with exit code 255 within a second, without waiting for the pause under way to run out, with
# the window gone, the terminal cleared and its mode put back. The break comes amid the title
# card's 6 s pause, the others halfway through the growing of the centre line, both as the
# capture tool's timeline places them. The show starts at the graphics (graphics_part).
# Usage: graphics_end_test.sh GRAPHICS_PART_PROGRAM INTRO_CAPTURE_PROGRAM
#        SEND_WINDOW_CLOSE_PROGRAM break|close|destroy|kill
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
intro_capture=$2
send_window_close=$3
ending=$4

capture_show "$intro_capture"
# From graphics start: a quarter into the title card's 12 s falls halfway through its first pause.
graphics_ms=$(call_ms 1 start)
break_ms=$((($(call_ms 4 start) * 3 + $(call_ms 4 end)) / 4 - graphics_ms))
grow_ms=$((($(call_ms 2 start) + $(call_ms 2 end)) / 2 - graphics_ms))

start_xvfb 1280x1024x24
start_in_pane "$display" "$graphics_part"
await_window
case $ending in
  break)
    sleep_until_ms "$break_ms"
    end_requested_ms=$(ms_since_start)
    tmux_cmd send-keys -t show C-c
    ;;
  close)
    sleep_until_ms "$grow_ms"
    end_requested_ms=$(ms_since_start)
    "$send_window_close" "$window"
    ;;
  destroy)
    sleep_until_ms "$grow_ms"
    end_requested_ms=$(ms_since_start)
    xdotool windowclose "$window"
    ;;
  kill)
    sleep_until_ms "$grow_ms"
    end_requested_ms=$(ms_since_start)
    xkill -display "$display" -id "$window" >/dev/null
    ;;
  *) fail "no such ending: $ending" ;;
esac
wait_for_exit 10
# No earlier than the request, read before it was sent; within the second the program promises.
expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
  "the time of the exit (ms)"
! xdotool search --name '^intro$' >/dev/null || fail "the window is still there"
expect_terminal_restored
expect_status 255
expect_blank_screen
echo "exit $status $((run_ms - end_requested_ms)) ms after the $ending at $end_requested_ms ms"
