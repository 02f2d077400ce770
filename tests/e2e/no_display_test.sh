#!/usr/bin/env bash
# With no display at all the whole start-up report still plays, then the program ends with exit
# code 1 and leaves the finished report standing, the cursor at column 1 of row 18 and the
# terminal's mode put back. Keys typed meanwhile are neither shown nor left for the shell. The
# tmux pane answers the terminal display's questions without offering graphics; given PTY_RELAY,
# the program runs behind a relay that passes nothing back, a terminal that answers nothing, and
# gives up on it after a second.
# Usage: no_display_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM REPORT_SCREEN_FILE [PTY_RELAY]
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
report_screen=$3

capture_show "$intro_capture"
report_ms=$(call_ms 0 end)
earliest_exit_ms=$report_ms
program=("$intro")
if [ $# -ge 4 ]; then
  program=("$4" --deaf -- "$intro")
  earliest_exit_ms=$((report_ms + 1000))
fi

start_in_pane "" "${program[@]}"
if [ $# -lt 4 ]; then
  # The relay holds the pane raw; the program's own terminal is the relay's.
  sleep_until_ms 2000
  expect_quiet_terminal
fi
sleep_until_ms $((report_ms / 2))
tmux_cmd send-keys -t show "typed while the report runs" Enter
wait_for_exit 180
expect_status 1
expect_between "$run_ms" "$earliest_exit_ms" $((earliest_exit_ms + 1850)) \
  "the time of the exit (ms), the report lasting $report_ms ms"
expect_screen "$report_screen"
cursor=$(tmux_cmd display-message -p -t show '#{cursor_x},#{cursor_y}')
[ "$cursor" = 0,17 ] || fail "the cursor should stand at column 1 of row 18, not at $cursor (0-based)"
expect_terminal_restored
echo "exit 1 after $run_ms ms with the report standing"
