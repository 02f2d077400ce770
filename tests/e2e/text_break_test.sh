#!/usr/bin/env bash
# Ctrl-C during the start-up report: the break waits for the report's next console write, which
# shows "^C" where the cursor stands and ends the program with exit code 255, the terminal's mode
# put back. Two moments, placed by the capture tool's report pauses: halfway through the 6 s pause
# after "SoRRY No SouND !" (the report's third), whose next write is the spinner's first frame at
# column 1 of row 4, and amid the dots of the fourth boot step on row 7 (one every 600 ms, the
# cursor waiting on row 8 through each), where the next write is a dot placed by its own cursor
# move. Keys typed after the break are dropped, not left for the shell.
# Usage: text_break_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM REPORT_SCREEN_FILE spinner|dots
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
report_screen=$3
moment=$4

capture_show "$intro_capture"
spinner_wait_start_ms=$(report_pause_ms 3 start)
spinner_wait_end_ms=$(report_pause_ms 3 end)
dot_pause_ms=600
first_dot_ms=$(first_report_pause_ms "$dot_pause_ms" 1 8)

start_in_pane "" "$intro"
sleep_until_ms 2000
expect_quiet_terminal
case $moment in
  spinner) sleep_until_ms $(((spinner_wait_start_ms + spinner_wait_end_ms) / 2)) ;;
  dots) sleep_until_ms $((first_dot_ms + 9 * dot_pause_ms - dot_pause_ms / 2)) ;;
  *) fail "no such moment: $moment" ;;
esac
# Keys typed after the break, before it takes effect, are dropped with it.
tmux_cmd send-keys -t show C-c "typed after the break" Enter
wait_for_exit 30
expect_status 255
expect_terminal_restored

case $moment in
  spinner)
    # The break takes effect when the pause under way ends (see expect_between for the 100 ms
    # below); 700 ms above for the exit, the runner's reading of the time and a loaded machine.
    expect_between "$run_ms" $((spinner_wait_end_ms - 100)) $((spinner_wait_end_ms + 700)) \
      "the time of the exit (ms), the spinner due at $spinner_wait_end_ms ms"
    { head -n 3 "$report_screen" && echo "^C"; } >"$work/expected"
    expect_screen "$work/expected"
    ;;
  dots)
    row_7=$(pane_screen | sed -n 7p)
    [[ $row_7 =~ ^"DeCoMPReSSiNG GRaPHiC SHaPeS "(\.+)"^C"$ ]] ||
      fail "row 7 should show the step's dots so far and ^C after them: '$row_7'"
    dots_shown=${#BASH_REMATCH[1]}
    expect_between "$dots_shown" 1 20 "the dots shown before ^C"
    # The break took effect when the next dot was due.
    due_ms=$((first_dot_ms + dot_pause_ms * dots_shown))
    # As for the spinner.
    expect_between "$run_ms" $((due_ms - 100)) $((due_ms + 700)) \
      "the time of the exit (ms), the next dot due at $due_ms ms"
    { head -n 6 "$report_screen" && echo "$row_7"; } >"$work/expected"
    expect_screen "$work/expected"
    ;;
esac
echo "exit 255 after $run_ms ms, ^C at the next write, terminal restored"
