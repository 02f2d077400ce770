#!/usr/bin/env bash
# With no display at all the whole start-up report still plays, then the program ends with exit
# code 1 and leaves the finished report standing, the cursor at column 1 of row 18 and the
# terminal's mode put back. Keys typed meanwhile are neither shown nor left for the shell. The
# tmux pane answers the terminal display's questions without offering graphics, and its title
# stays as it was (tmux takes some questions for a title). Given PTY_RELAY and "silent", the
# program runs behind a relay that passes nothing back, a terminal that answers nothing: it gives
# up on it after a second, and reads off late answers for two more. With "late", the relay passes
# the answers on 1.5 s late and a shell reads its next command line after the program: the late
# answer is read off by the program, so that neither the screen nor the shell gets any of it.
# Given "background", a shell forks timeout (without --foreground), which puts itself and the
# program in a process group of their own that the terminal never has in its foreground: the
# program leaves the terminal's mode alone, is never stopped by job control and ends by itself.
# Usage: no_display_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM REPORT_SCREEN_FILE
#        [PTY_RELAY silent|late | background]
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
report_screen=$3

capture_show "$intro_capture"
report_ms=$(call_ms 0 end)
earliest_exit_ms=$report_ms
program=("$intro")
if [ "${5:-}" = silent ]; then
  program=("$4" --deaf -- "$intro")
  earliest_exit_ms=$((report_ms + 3000))
elif [ "${5:-}" = late ]; then
  # The shell's next read of a command line, up to 3 s after the program, keeps what came.
  program=("$4" --late 1500 -- bash -c \
    '"$0"; status=$?; IFS= read -r -t 3 line; printf %s "$line" >"$1/late-input"; exit $status' \
    "$intro" "$pane_dir")
  earliest_exit_ms=$((report_ms + 1500 + 3000))
fi

if [ "${4:-}" = background ]; then
  # timeout's own status is 124 when it has to end the program.
  program=(bash -c 'timeout 150 "$0"; exit $?' "$intro")
fi

start_in_pane "" "${program[@]}"
pane_title=$(tmux_cmd display-message -p -t show '#{pane_title}')
if [ "${4:-}" = background ]; then
  sleep_until_ms 2000
  [ "$(stty -F "$pane_tty" -g)" = "$(<"$pane_dir/stty-before")" ] ||
    fail "from the background the program changed the terminal's mode: $(terminal_mode)"
  # Keys typed now would be the shell's: the terminal echoes them and keeps them for it.
elif [ $# -lt 4 ]; then
  # The relay holds the pane raw; the program's own terminal is the relay's.
  sleep_until_ms 2000
  expect_quiet_terminal
fi
if [ "${4:-}" != background ]; then
  sleep_until_ms $((report_ms / 2))
  tmux_cmd send-keys -t show "typed while the report runs" Enter
fi
wait_for_exit 180
expect_status 1
expect_between "$run_ms" "$earliest_exit_ms" $((earliest_exit_ms + 1850)) \
  "the time of the exit (ms), the report lasting $report_ms ms"
expect_screen "$report_screen"
cursor=$(tmux_cmd display-message -p -t show '#{cursor_x},#{cursor_y}')
[ "$cursor" = 0,17 ] || fail "the cursor should stand at column 1 of row 18, not at $cursor (0-based)"
expect_terminal_restored
[ "$(tmux_cmd display-message -p -t show '#{pane_title}')" = "$pane_title" ] ||
  fail "the pane's title became \"$(tmux_cmd display-message -p -t show '#{pane_title}')\""
if [ "${5:-}" = late ]; then
  [ ! -s "$pane_dir/late-input" ] ||
    fail "the shell read a late answer: $(od -c "$pane_dir/late-input" | head -n 3)"
fi
echo "exit 1 after $run_ms ms with the report standing"
