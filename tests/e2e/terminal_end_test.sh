#!/usr/bin/env bash
# The show in the terminal ended early, with half blocks in a tmux pane: Ctrl-C (break) ends it at
# once with exit code 255, a TERM signal as the signal asks (the shell then says "Terminated");
# either way the pane is cleared, the cursor shown again and the terminal's mode put back.
# Usage: terminal_end_test.sh INTRO INTRO_CAPTURE break|TERM
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
ending=$3

capture_show "$intro_capture"
moment_ms=$(($(call_ms 4 start) + 3000))
pane_columns=100
pane_rows=40
start_in_pane "" env INTRO_DISPLAY=blocks "$intro"
sleep_until_ms "$moment_ms"
[ -n "$(pane_screen | tr -d ' \n')" ] || fail_with_state "the pane shows no picture at $moment_ms ms"
sent_ms=$(ms_since_start)
if [ "$ending" = break ]; then
  tmux_cmd send-keys -t show C-c
  expected_status=255
else
  kill -TERM "$pid"
  expected_status=143
fi
wait_for_exit 10
expect_status "$expected_status"
expect_between $((run_ms - sent_ms)) 0 500 "the time from the $ending to the exit (ms)"
# The shell says "Terminated" of a program that a TERM signal ended; the program left nothing.
shown=$(pane_screen | grep -vx Terminated | tr -d '\n')
[ -z "$shown" ] || fail "the screen is not cleared: $(pane_screen)"
[ "$(tmux_cmd display-message -p -t show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
expect_terminal_restored
echo "exit $status $((run_ms - sent_ms)) ms after the $ending"
