#!/usr/bin/env bash
# intro.exe's window from its graphics start (graphics_part.exe, which plays the show from the
# graphics to the end of the title card) under wine, on a 1920x1080 screen: the window opens
# 1280x960, centred, and at two moments well inside the title card's pauses it shows, each surface
# pixel as a 2x2 block, exactly what the capture tool's stills of those moments show (a picture
# upside down, a row or a column missing or a colour wrong fails here); the show then ends with
# exit code 0, the window gone and the console cleared.
# Usage: window_test.sh WINE_PREFIX_TEMPLATE GRAPHICS_PART_EXE INTRO_CAPTURE_PROGRAM
#        COMPARE_WINDOW_SHOT_PROGRAM
# Not built here (scripts/build-windows builds it): nothing to test.
[ -f "$2" ] || exit 77
source "$(dirname "$0")/../e2e/e2e_lib.sh"
need_tool wine wine
source "$(dirname "$0")/wine_lib.sh"
graphics_part=$2
intro_capture=$3
compare_window_shot=$4

capture_show "$intro_capture"
graphics_ms=$(call_ms 1 start)
part_end_ms=$(($(call_ms 4 end) - graphics_ms))
moment_names=(title-and-underline complete-title-card)
moment_ms=($(($(call_ms 4 start) + 3000)) $(($(call_ms 4 end) - 2500)))
capture_show "$intro_capture" --still "${moment_ms[0]}" --still "${moment_ms[1]}"

start_xvfb 1920x1080x24
start_wine_server
start_exe_in_pane "$graphics_part" "$title_card_call"
find_show_window 1280 960 0
[ "$window_left" = 320 ] ||
  fail "the window's inside should be centred across the 1920x1080 screen, not at $window_left"
for index in "${!moment_ms[@]}"; do
  name=${moment_names[$index]}
  ms=${moment_ms[$index]}
  sleep_until_ms $((ms - graphics_ms))
  screenshot "$work/$name.ppm"
  "$compare_window_shot" "$work/$name.ppm" "$capture_dir/still-$ms.png" "$window_left" \
    "$window_top" 2 || fail_with_state "the window does not show the $name as it should"
  echo "the window shows the $name at $ms ms of the show"
done

wait_for_exit $(((part_end_ms - $(ms_since_start)) / 1000 + 30))
expect_status 0
! xdotool search --onlyvisible --name '^intro$' >/dev/null || fail "the window is still there"
expect_blank_screen
expect_between "$run_ms" $((part_end_ms - 100)) $((part_end_ms + part_end_ms / 100)) \
  "the wall time of the graphics part (ms)"
echo "exit 0 after $run_ms ms, the title card's end due at $part_end_ms ms"
