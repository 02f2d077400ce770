#!/usr/bin/env bash
# The whole show as half blocks (INTRO_DISPLAY=blocks) in a 100x40 tmux pane, which takes the
# picture at a seventh of its size: 92 of 100 columns (640 / 7, the last block a part one) and 35
# rows of two shown pixels each (69 = 480 / 7, the last row's lower half past the picture). At two
# moments well inside long pauses, the title card and the first caption card, the pane's cells
# (with their colours) are those computed from the capture tool's stills, each shown pixel the
# colour that stands out in the 7x7 it covers. The show ends with exit code 0, the pane cleared with the cursor
# shown and the terminal's mode put back; the bytes the show wrote are counted on the way.
# Usage: terminal_blocks_test.sh INTRO INTRO_CAPTURE COMPARE_PANE_CELLS PTY_RELAY
source "$(dirname "$0")/e2e_lib.sh"
intro=$1
intro_capture=$2
compare_pane_cells=$3
pty_relay=$4

capture_show "$intro_capture"
show_ms=$(call_ms 17 end)
moment_names=(complete-title-card first-caption)
moment_ms=($(($(call_ms 4 end) - 2500)) $(($(call_ms 8 start) + 2500)))
still_arguments=()
for ms in "${moment_ms[@]}"; do still_arguments+=(--still "$ms"); done
capture_show "$intro_capture" "${still_arguments[@]}"

pane_columns=100
pane_rows=40
start_in_pane "" env INTRO_DISPLAY=blocks "$pty_relay" --bytes "$work/bytes" -- "$intro"
for index in "${!moment_ms[@]}"; do
  name=${moment_names[$index]}
  ms=${moment_ms[$index]}
  sleep_until_ms "$ms"
  tmux_cmd capture-pane -e -p -t show >"$work/$name.txt"
  "$compare_pane_cells" "$work/$name.txt" "$capture_dir/still-$ms.png" 7 100 40 ||
    fail "the pane does not show the $name as it should at $ms ms"
  echo "the pane shows the $name at $ms ms"
done

wait_for_exit $(((show_ms - $(ms_since_start)) / 1000 + 60))
expect_status 0
expect_blank_screen
[ "$(tmux_cmd display-message -p -t show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
expect_terminal_restored
echo "exit 0 after $run_ms ms; the program wrote $(<"$work/bytes") bytes"
