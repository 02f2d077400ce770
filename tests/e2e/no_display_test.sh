#!/usr/bin/env bash
# With no display at all the whole start-up report still plays, then the program ends with exit
# code 1 and leaves the finished report standing, the cursor at column 1 of row 18 and the
# terminal's mode put back. Keys typed meanwhile are neither shown nor left for the shell.
# Usage: no_display_test.sh INTRO_PROGRAM REPORT_SCREEN_FILE
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
report_screen=$2

start_in_pane "" "$intro"
sleep_until_ms 2000
expect_quiet_terminal
sleep_until_ms 50000
tmux_cmd send-keys -t show "typed while the report runs" Enter
wait_for_exit 180
expect_status 1
# The report's pauses add up to 103.15 s.
expect_between "$run_ms" 103150 105000 "the time of the exit (ms)"
expect_screen "$report_screen"
cursor=$(tmux_cmd display-message -p -t show '#{cursor_x},#{cursor_y}')
[ "$cursor" = 0,17 ] || fail "the cursor should stand at column 1 of row 18, not at $cursor (0-based)"
expect_terminal_restored
echo "exit 1 after $run_ms ms with the report standing"
