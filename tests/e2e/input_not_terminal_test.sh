#!/usr/bin/env bash
# Standard input from /dev/null, standard output the terminal: the program still takes the
# terminal it shows on. Keys typed during the report are neither shown in it nor left for the
# shell, and the terminal's mode is quiet while it runs and put back after. Ctrl-C in the 6 s
# pause after "SoRRY No SouND !" ends it at the spinner's first frame.
# Usage: input_not_terminal_test.sh INTRO_PROGRAM REPORT_SCREEN_FILE
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
report_screen=$2

start_in_pane "" bash -c 'exec "$0" </dev/null' "$intro"
sleep_until_ms 2000
expect_quiet_terminal
echo "the terminal while the program runs: $(stty -F "$pane_tty" -a | grep -E ' -?icanon ')"
sleep_until_ms 4500
tmux_cmd send-keys -t show "typed" Enter "typed again"
sleep_until_ms 6000
head -n 3 "$report_screen" >"$work/expected"
expect_screen "$work/expected"
tmux_cmd send-keys -t show C-c
wait_for_exit 30
expect_status 255
expect_terminal_restored
echo "^C" >>"$work/expected"
expect_screen "$work/expected"
echo "exit 255 after $run_ms ms; nothing typed was shown or left for the shell"
