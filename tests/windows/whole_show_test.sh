#!/usr/bin/env bash
# intro.exe's whole show under wine, in an 80x25 tmux pane and a window on an X server of its
# own. The console in the pane shows the report's rows written so far, its cursor where the report
# left it, at three moments well inside the report's long pauses, and the whole report (the
# capture tool's report.txt) once the report has ended. The window opens 1280x960 on the
# 1920x1080 screen, and at moments well inside long pauses it shows what the capture tool's stills
# show: the title card before and after its byline, both caption cards and the complete credits
# card (by colour numbers alone, their colour being the flicker's random one), and amid the square
# spiral one of the spiral's frames in one of twelve shots. The show ends with exit code 0 on a
# cleared console, within 0.5% of the timeline's length.
# Usage: whole_show_test.sh WINE_PREFIX_TEMPLATE INTRO_EXE INTRO_CAPTURE_PROGRAM
#        COMPARE_WINDOW_SHOT_PROGRAM
# Not built here (scripts/build-windows builds it): nothing to test.
[ -f "$2" ] || exit 77
source "$(dirname "$0")/../e2e/e2e_lib.sh"
need_tool wine wine
source "$(dirname "$0")/wine_lib.sh"
intro_exe=$2
intro_capture=$3
compare_window_shot=$4

capture_show_moments "$intro_capture"
cp "$capture_dir/report.txt" "$work/report.txt"
# The spiral's frames, each drawn at the start of its 10 ms pause and never erased.
spiral_ms=$(call_ms 14 start)
spiral_stills=()
for frame in $(seq 0 149); do spiral_stills+=(--still $((spiral_ms + frame * 10 + 5))); done
capture_dir=$work/spiral capture_show "$intro_capture" "${spiral_stills[@]}"

start_xvfb 1920x1080x24
start_wine_server
start_exe_in_pane "$intro_exe"

# pause_row N: the row of the cursor through the report's pause from N ms (see report-pauses.tsv).
pause_cursor() {
  awk -F '\t' -v ms="$1" 'NR > 1 && $1 == ms { print $3 " " $4 }' "$capture_dir/report-pauses.tsv"
}
for pause_start_ms in 4000 45350 74950; do
  read -r column row <<<"$(pause_cursor "$pause_start_ms")"
  [ -n "$row" ] || fail "the report has no pause from $pause_start_ms ms"
  sleep_until_ms $((pause_start_ms + 500))
  head -n $((row - 1)) "$work/report.txt" >"$work/expected"
  expect_screen "$work/expected"
  cursor=$(tmux_cmd display-message -p -t show '#{cursor_x} #{cursor_y}')
  [ "$cursor" = "$((column - 1)) $((row - 1))" ] ||
    fail "the console's cursor stands at $cursor (0-based), not at column $column, row $row"
  echo "the console shows the report's first $((row - 1)) rows at $((pause_start_ms + 500)) ms"
done

find_show_window 1280 960
[ "$window_left" = 320 ] ||
  fail "the window's inside should be centred across the 1920x1080 screen, not at $window_left"
expect_screen "$work/report.txt"
echo "the console shows the whole report"

# The moments before the spiral, the spiral, then the credits.
credits_index=$((${#moment_ms[@]} - 1))
credits_ms=${moment_ms[$credits_index]}
unset "moment_ms[$credits_index]" "moment_names[$credits_index]"
expect_stills_at_moments window "$compare_window_shot" "$window_left" "$window_top" 2

# Twelve shots, 150 ms apart, from 300 ms into the spiral's drawing (which lasts 1,500 ms and
# more), taken first and compared afterwards: the test's clock starts when wine is asked to start
# the program, which under load has taken more than a second to begin, so the show runs that much
# behind the timeline here (275 ms on a quiet machine); a shot may also catch the window amid an
# update. One shot showing one of the spiral's frames exactly is enough.
for shot in $(seq 0 11); do
  sleep_until_ms $((spiral_ms + 300 + shot * 150))
  screenshot "$work/spiral-$shot.ppm"
done
matched=""
for shot in $(seq 0 11); do
  for still in "$work"/spiral/still-*.png; do
    if "$compare_window_shot" "$work/spiral-$shot.ppm" "$still" "$window_left" "$window_top" 2 \
      >/dev/null 2>&1; then
      matched=$still
      break 2
    fi
  done
done
[ -n "$matched" ] ||
  fail "the window shows none of the spiral's frames from $((spiral_ms + 300)) ms to" \
    "$((spiral_ms + 1950)) ms"
echo "shot $shot of the spiral shows its frame of $(basename "$matched" .png)"

moment_ms=("$credits_ms")
moment_names=(credits)
expect_stills_at_moments window "$compare_window_shot" "$window_left" "$window_top" 2

wait_for_exit $(((show_ms - $(ms_since_start)) / 1000 + 60))
expect_status 0
expect_blank_screen
! xdotool search --onlyvisible --name '^intro$' >/dev/null || fail "the window is still there"
expect_between "$run_ms" $((show_ms - 100)) $((show_ms + show_ms / 200)) \
  "the wall time of the show (ms)"
echo "exit 0 after $run_ms ms, the timeline's show lasts $show_ms ms:" \
  "$(((run_ms - show_ms) * 100000 / show_ms)) thousandths of a percent over"
