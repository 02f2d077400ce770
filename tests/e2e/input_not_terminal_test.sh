#!/usr/bin/env bash
# Standard input from /dev/null, standard output a file: the program still takes the terminal it
# shows on, and writes all it shows there, the file left empty. Keys typed during the report are neither shown in it nor left for the
# shell, and the terminal's mode is quiet while it runs and put back after. The keys and then
# Ctrl-C come in the 6 s pause after "SoRRY No SouND !" (the report's third, placed by the capture
# tool's report pauses), which the break ends at the spinner's first frame.
# Usage: input_not_terminal_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM REPORT_SCREEN_FILE
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
report_screen=$3

capture_show "$intro_capture"
spinner_wait_start_ms=$(report_pause_ms 3 start)
spinner_wait_end_ms=$(report_pause_ms 3 end)
start_in_pane "" bash -c 'exec "$0" </dev/null >"$1"' "$intro" "$work/out.txt"
sleep_until_ms 2000
expect_quiet_terminal
echo "the terminal while the program runs: $(stty -F "$pane_tty" -a | grep -E ' -?icanon ')"
sleep_until_ms $((spinner_wait_start_ms + 500))
tmux_cmd send-keys -t show "typed" Enter "typed again"
sleep_until_ms $((spinner_wait_start_ms + 2000))
head -n 3 "$report_screen" >"$work/expected"
expect_screen "$work/expected"
tmux_cmd send-keys -t show C-c
wait_for_exit 30
expect_status 255
expect_terminal_restored
# As in text_break_test.sh: at the end of the pause under way, 700 ms for the exit on a loaded
# machine.
expect_between "$run_ms" $((spinner_wait_end_ms - 100)) $((spinner_wait_end_ms + 700)) \
  "the time of the exit (ms), the spinner due at $spinner_wait_end_ms ms"
echo "^C" >>"$work/expected"
expect_screen "$work/expected"
[ ! -s "$work/out.txt" ] || fail "the program wrote to its standard output: $(head -c 200 "$work/out.txt")"
echo "exit 255 after $run_ms ms; nothing typed was shown or left for the shell"
