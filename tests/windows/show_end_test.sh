#!/usr/bin/env bash
# Ending intro.exe early under wine. Ctrl-C in the console amid the report's 6 s pause after
# "SoRRY No SouND !" shows "^C" at the next write (the spinner's, on row 4) and ends it with exit
# code 255. In the show (graphics_part.exe, which starts at the graphics), the window's close
# request (what a window manager's close button sends) and Ctrl-C typed in the window each end it
# with exit code 255 within a second, without waiting for the pause under way, the window gone and
# the console cleared.
# Usage: show_end_test.sh WINE_PREFIX_TEMPLATE BUILD_WINDOWS_DIR INTRO_CAPTURE_PROGRAM
#        SEND_WINDOW_CLOSE_PROGRAM report-break|close|window-break
ending=$5
program=("$2/graphics_part.exe")
[ "$ending" = report-break ] && program=("$2/intro.exe")
# Not built here (scripts/build-windows builds it): nothing to test.
[ -f "${program[0]}" ] || exit 77
source "$(dirname "$0")/../e2e/e2e_lib.sh"
need_tool wine wine
source "$(dirname "$0")/wine_lib.sh"
intro_capture=$3
send_window_close=$4

capture_show "$intro_capture"
start_xvfb 1280x1024x24
start_wine_server
[ "$ending" = report-break ] || program+=("$title_card_call")
start_exe_in_pane "${program[@]}"

if [ "$ending" = report-break ]; then
  spinner_wait_start_ms=$(report_pause_ms 3 start)
  spinner_wait_end_ms=$(report_pause_ms 3 end)
  sleep_until_ms $(((spinner_wait_start_ms + spinner_wait_end_ms) / 2))
  tmux_cmd send-keys -t show C-c
  wait_for_exit 30
  expect_status 255
  expect_between "$run_ms" $((spinner_wait_end_ms - 100)) $((spinner_wait_end_ms + 700)) \
    "the time of the exit (ms), the spinner due at $spinner_wait_end_ms ms"
  { head -n 3 "$capture_dir/report.txt" && echo "^C"; } >"$work/expected"
  expect_screen "$work/expected"
  echo "exit 255 after $run_ms ms, ^C at the spinner's write"
  exit 0
fi

# 1280x960 and its frame do not fit the 1280x1024 screen: the window opens at 640x480.
find_show_window 640 480 0
# Halfway through the growing of the centre line, a stretch of 10 ms pauses; the title card's
# first pause lasts 6 s. The graphics part's moments lie the report's length earlier than the
# timeline's.
graphics_ms=$(call_ms 1 start)
case $ending in
  close)
    sleep_until_ms $((($(call_ms 2 start) + $(call_ms 2 end)) / 2 - graphics_ms))
    end_requested_ms=$(ms_since_start)
    "$send_window_close" "$window_id"
    ;;
  window-break)
    sleep_until_ms $((($(call_ms 4 start) * 3 + $(call_ms 4 end)) / 4 - graphics_ms))
    end_requested_ms=$(ms_since_start)
    xdotool windowfocus --sync "$window_id" key ctrl+c
    ;;
  *) fail "no such ending: $ending" ;;
esac
wait_for_exit 10
expect_status 255
expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
  "the time of the exit (ms)"
! xdotool search --onlyvisible --name '^intro$' >/dev/null || fail "the window is still there"
expect_blank_screen
echo "exit 255 $((run_ms - end_requested_ms)) ms after the $ending at $end_requested_ms ms"
