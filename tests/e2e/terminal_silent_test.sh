#!/usr/bin/env bash
# A terminal that answers nothing (a tmux pane behind a relay that passes nothing back): the whole
# report plays, the questions go unanswered for a second at most, and the program ends with exit
# code 1, the finished report standing as it was, nothing printed, the terminal's mode put back.
# Usage: terminal_silent_test.sh INTRO PTY_RELAY REPORT_SCREEN_FILE
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
pty_relay=$2
report_screen=$3

start_in_pane "" "$pty_relay" --deaf -- "$intro"
wait_for_exit 180
expect_status 1
# The report's pauses add up to 103.15 s; the answers are awaited one second.
expect_between "$run_ms" 104150 106000 "the time of the exit (ms)"
expect_screen "$report_screen"
cursor=$(tmux_cmd display-message -p -t show '#{cursor_x},#{cursor_y}')
[ "$cursor" = 0,17 ] || fail "the cursor should stand at column 1 of row 18, not at $cursor (0-based)"
expect_terminal_restored
echo "exit 1 after $run_ms ms with the report standing"
