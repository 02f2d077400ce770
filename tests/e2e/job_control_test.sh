#!/usr/bin/env bash
# Ctrl-Z, fg and bg on the program, typed in an interactive shell as a user would. Stopped, the
# program hands the terminal back to the shell; continued in the foreground, it takes the terminal
# again (the same mode as before the stop: no echo, no line mode) and shows the console anew, the
# shell's lines gone and the cursor where it stood; its pauses go on where they stood, so its
# times move on by the time it was stopped. The terminal's mode is read from outside with stty.
# The moments come from the capture tool's timeline and report pauses.
# - report, in bash (which puts its own mode back when a job stops): Ctrl-Z halfway through the
#   6 s pause after "SoRRY No SouND !" (the report's third), 2 s stopped, fg; then Ctrl-C still
#   shows "^C" at the next write, the spinner's first frame, and exits 255.
# - background: the same stop, then bg, in a shell that leaves the terminal's mode to its jobs
#   and has set tostop: while stopped and then in the background the terminal keeps the mode the
#   program found; the program runs on until its next write, which job control stops (SIGTTOU);
#   fg then takes it on, and Ctrl-C ends it as before.
# - show: Ctrl-Z during the particle fountain, 5 s stopped, fg: the window stands still while the
#   program is stopped and goes on after; the pane shows the whole report again; the show ends
#   with exit code 0, the time stopped later than the capture tool's timeline says.
# - unwatched: Ctrl-Z with no shell over the program (its process group orphaned), so the system
#   drops the stop: the program plays on with the terminal still quiet, on time; Ctrl-C shows at
#   the third report line's write.
# Usage: job_control_test.sh INTRO_PROGRAM INTRO_CAPTURE_PROGRAM REPORT_SCREEN_FILE
#          report|background|unwatched|show
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
report_screen=$3
moment=$4

capture_show "$intro_capture"

program_stopped() {
  [[ $(ps -o stat= -p "$pid") == T* ]]
}

program_running() {
  [[ $(ps -o stat= -p "$pid") != T* ]]
}

# The terminal's local flags as stty shows them.
local_flags() {
  stty -F "$pane_tty" -a | grep -E '(^| )-?icanon( |$)'
}

# The pane's rows that are not blank, to quote in the test's output.
show_pane_rows() {
  pane_screen | sed '/^$/d; s/^/  | /'
}

# Ctrl-Z; sets `stop_ms`.
stop_program() {
  stop_ms=$(ms_since_start)
  tmux_cmd send-keys -t show C-z
  wait_until 5 program_stopped || fail_with_state "Ctrl-Z did not stop the program"
  wait_until 5 pane_shows 'Stopped' || fail_with_state "the shell did not report the stop"
  echo "stopped at $stop_ms ms; the terminal then: $(local_flags)"
  echo "the pane while stopped:"
  show_pane_rows
}

# The first ROWS rows of the report alone.
report_rows_shown() {
  head -n "$1" "$report_screen" >"$work/expected"
  screen_matches "$work/expected"
}

# The first three rows of the report and a frame of the spinner at column 1 of row 4, alone.
spinner_shown() {
  local frame
  frame=$(pane_screen | sed -n 4p)
  [[ $frame =~ ^[-/|\\]$ ]] || return 1
  { head -n 3 "$report_screen" && echo "$frame"; } >"$work/expected"
  screen_matches "$work/expected"
}

# expect_mode_found WHEN: the terminal's mode is the one the program found (dash leaves it so).
expect_mode_found() {
  [ "$(stty -F "$pane_tty" -g)" = "$(<"$pane_dir/stty-before")" ] ||
    fail "$1 the terminal's mode is not the one found: $(local_flags)"
}

pane_shows() {
  pane_screen | grep -q -- "$1"
}

# fg, and the console shown again as it stood: CHECK (a command) holds of the pane, the cursor
# stands at CURSOR (0-based column,row) and the terminal's mode is the one the program had set
# before the stop. Adds the time stopped to `stopped_ms`.
# Usage: continue_program CURSOR CHECK...
continue_program() {
  local continue_ms
  continue_ms=$(ms_since_start)
  shell_types fg
  stopped_ms=$((stopped_ms + continue_ms - stop_ms))
  wait_until 5 program_running || fail_with_state "fg did not continue the program"
  wait_until 5 "${@:2}" || fail_with_state "after fg the pane does not show what it should"
  echo "continued at $continue_ms ms; the pane after fg:"
  show_pane_rows
  local cursor
  cursor=$(tmux_cmd display-message -p -t show '#{cursor_x},#{cursor_y}')
  [ "$cursor" = "$1" ] || fail "after fg the cursor stands at $cursor (0-based), not at $1"
  local mode
  mode=$(terminal_mode)
  [ "$mode" = "$running_mode" ] ||
    fail "after fg the terminal's mode is not the program's: $mode, before the stop $running_mode"
  echo "the terminal after fg: $(local_flags)"
}

stopped_ms=0
case $moment in
  report | background)
    if [ "$moment" = report ]; then
      start_shell_pane bash
    else
      start_shell_pane dash
      shell_types "stty tostop"
    fi
    start_from_shell "" "$intro"
    ;;
  unwatched) start_in_pane "" "$intro" ;;
  show)
    show_ms=$(call_ms 17 end)
    fountain_ms=$(call_ms 5 start)
    start_xvfb 1280x1024x24
    start_shell_pane bash
    start_from_shell "$display" "$intro"
    ;;
  *) fail "no such moment: $moment" ;;
esac
sleep_until_ms 2000
expect_quiet_terminal
running_mode=$(terminal_mode)
echo "the terminal while the program runs: $(local_flags)"

spinner_wait_start_ms=$(report_pause_ms 3 start)
spinner_wait_end_ms=$(report_pause_ms 3 end)
case $moment in
  report)
    sleep_until_ms $(((spinner_wait_start_ms + spinner_wait_end_ms) / 2))
    stop_program
    sleep 2
    continue_program 0,3 report_rows_shown 3
    ;;
  background)
    sleep_until_ms $(((spinner_wait_start_ms + spinner_wait_end_ms) / 2))
    stop_program
    expect_mode_found "while the program is stopped"
    sleep 1
    stopped_ms=$(($(ms_since_start) - stop_ms))
    shell_types bg
    wait_until 5 program_running || fail_with_state "bg did not continue the program"
    sleep 1
    expect_mode_found "while the program runs in the background"
    echo "in the background the terminal is the shell's: $(local_flags)"
    # The next write is the spinner's first frame, when the 6 s pause is over.
    wait_until 15 program_stopped || fail_with_state "the write in the background did not stop"
    stop_ms=$(ms_since_start)
    due_ms=$((spinner_wait_end_ms + stopped_ms))
    # stopped_ms is read before bg is typed, so the program stood still a little longer than it
    # says and due_ms comes early if anything; 500 ms above for bg, the stop and the polling.
    expect_between "$stop_ms" $((due_ms - 100)) $((due_ms + 500)) \
      "the time of the stop at the write in the background (ms)"
    echo "stopped again at $stop_ms ms by its write in the background"
    sleep 1
    continue_program 1,3 spinner_shown
    ;;
  unwatched)
    tmux_cmd send-keys -t show C-z
    sleep 0.5
    [ "$(terminal_mode)" = "$running_mode" ] ||
      fail "after the dropped stop the terminal's mode is not the program's: $(local_flags)"
    echo "after Ctrl-Z with no shell: $(local_flags)"
    # Within the pause before the third report line.
    sleep_until_ms $((($(report_pause_ms 2 start) + $(report_pause_ms 2 end)) / 2))
    ;;
  show)
    await_window after-report
    sleep_until_ms $((fountain_ms + 3000))
    stop_program
    screenshot "$work/stopped-first.ppm"
    sleep 2
    screenshot "$work/stopped-later.ppm"
    cmp -s "$work/stopped-first.ppm" "$work/stopped-later.ppm" ||
      fail "the window changed while the program was stopped"
    sleep 3
    continue_program 0,17 report_rows_shown 25
    sleep 1
    screenshot "$work/continued.ppm"
    ! cmp -s "$work/stopped-later.ppm" "$work/continued.ppm" ||
      fail "the window did not go on after fg"
    echo "the window stood still while stopped and went on after fg"
    wait_for_exit $(((show_ms + stopped_ms - $(ms_since_start)) / 1000 + 60))
    expect_status 0
    expect_blank_screen
    expect_terminal_restored
    due_ms=$((show_ms + stopped_ms))
    # As expect_show_on_time, with the time stopped added.
    expect_between "$run_ms" $((due_ms - 100)) $((due_ms + due_ms / 100)) \
      "the wall time of the show (ms)"
    echo "exit 0 after $run_ms ms: the timeline's $show_ms ms and $stopped_ms ms stopped"
    exit 0
    ;;
esac

break_ms=$(ms_since_start)
tmux_cmd send-keys -t show C-c
wait_for_exit 30
expect_status 255
expect_terminal_restored
case $moment in
  report)
    # The spinner's first frame, which the pause put off by the time stopped.
    { head -n 3 "$report_screen" && echo "^C"; } >"$work/expected"
    due_ms=$((spinner_wait_end_ms + stopped_ms))
    # As in text_break_test.sh; due_ms comes early if anything, as above.
    expect_between "$run_ms" $((due_ms - 100)) $((due_ms + 700)) "the time of the exit (ms)"
    ;;
  background)
    # The spinner's next frame.
    { head -n 3 "$report_screen" && echo "^C"; } >"$work/expected"
    # break_ms is read before Ctrl-C is sent, so the exit cannot come before it; the break ends
    # the program at once, and 300 ms is the room for that on a loaded machine.
    expect_between "$run_ms" "$break_ms" $((break_ms + 300)) "the time of the exit (ms)"
    ;;
  unwatched)
    { head -n 2 "$report_screen" && echo "^C"; } >"$work/expected"
    due_ms=$(report_pause_ms 2 end)
    # As in text_break_test.sh.
    expect_between "$run_ms" $((due_ms - 100)) $((due_ms + 700)) "the time of the exit (ms)"
    ;;
esac
expect_screen "$work/expected"
echo "exit 255 after $run_ms ms, $stopped_ms ms of it stopped, ^C at the next write"
