#!/usr/bin/env bash
# The show in the terminal, as half blocks in a tmux pane, started at the graphics (graphics_part),
# ended or stopped early at the title card:
# - break: Ctrl-C ends it at once with exit code 255;
# - TERM: the signal ends it as it asks (the shell then says "Terminated");
# - stop: in an 80x25 pane with an interactive bash, Ctrl-Z stops it: the picture goes and the
#   cursor shows for the shell's lines; fg brings the whole picture back, as the capture tool's
#   still of the complete title card has it (the show's clock stood still meanwhile), the cursor
#   hidden again; then Ctrl-C ends it with 255.
# Each way the pane is left cleared, the cursor shown and the terminal's mode put back.
# Usage: terminal_end_test.sh GRAPHICS_PART INTRO_CAPTURE COMPARE_PANE_CELLS break|TERM|stop
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
intro_capture=$2
compare_pane_cells=$3
ending=$4

capture_show "$intro_capture"
moment_ms=$(($(call_ms 4 end) - 2500))
capture_show "$intro_capture" --still "$moment_ms"
# When the program, started at the graphics, reaches that moment.
moment_here_ms=$((moment_ms - $(call_ms 1 start)))

cursor_shown() {
  [ "$(tmux_cmd display-message -p -t show '#{cursor_flag}')" = 1 ]
}

# The shell's "Stopped" is not waited for: the runner between the shell and the program stops at
# once, so the shell may report the stop before the program has taken its picture away, which then
# clears the report. A shell whose child is the program itself hears of the stop only after that.
program_stopped() {
  [[ $(ps -o stat= -p "$pid") == T* ]]
}

picture_shown() {
  tmux_cmd capture-pane -p -t show | grep -q $'\u2580'
}

if [ "$ending" = stop ]; then
  start_shell_pane bash
  start_from_shell "" env INTRO_DISPLAY=blocks "$graphics_part"
else
  pane_columns=100
  pane_rows=40
  start_in_pane "" env INTRO_DISPLAY=blocks "$graphics_part"
fi
sleep_until_ms "$moment_here_ms"
picture_shown || fail_with_state "the pane shows no picture at $moment_here_ms ms"
! cursor_shown || fail "the cursor shows during the show"
if [ "$ending" = stop ]; then
  tmux_cmd send-keys -t show C-z
  wait_until 5 program_stopped || fail_with_state "Ctrl-Z did not stop the program"
  ! picture_shown || fail "the picture stays while the program is stopped: $(pane_screen)"
  cursor_shown || fail "the cursor is hidden while the program is stopped"
  sleep 2
  shell_types fg
  sleep 1
  tmux_cmd capture-pane -e -p -t show >"$work/after-fg.txt"
  "$compare_pane_cells" "$work/after-fg.txt" "$capture_dir/still-$moment_ms.png" 10 80 25 ||
    fail "after fg the pane does not show the title card as it should"
  ! cursor_shown || fail "the cursor shows after fg"
  echo "stopped and continued, the whole picture back"
fi
sent_ms=$(ms_since_start)
if [ "$ending" = TERM ]; then
  kill -TERM "$pid"
  expected_status=143
else
  tmux_cmd send-keys -t show C-c
  expected_status=255
fi
wait_for_exit 10
expect_status "$expected_status"
# sent_ms is read before the key or the signal goes: the exit cannot come before it. 500 ms, half
# the second promised for a break, since the terminal display has no window to close.
expect_between $((run_ms - sent_ms)) 0 500 "the time from the $ending to the exit (ms)"
# The shell says "Terminated" of a program that a TERM signal ended, and shows its prompt (and the
# command line typed in it) in the stop's pane; the program left nothing.
shown=$(pane_screen | grep -vx -e Terminated -e '\$' -e '\$ .*intro.*' -e '\[1\]+ *Stopped.*' |
  tr -d '\n')
[ -z "$shown" ] || fail "the screen is not cleared: $(pane_screen)"
cursor_shown || fail "the cursor is hidden"
expect_terminal_restored
echo "exit $status $((run_ms - sent_ms)) ms after the $ending"
