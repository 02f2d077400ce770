#!/usr/bin/env bash
# intro.exe's console under wine, each case well inside a minute:
# - close-report: the console closed, as Windows closes it (console_probe), amid the report's 6 s
#   pause after "SoRRY No SouND !": the program ends within a second with exit code 255, not
#   waiting for the pause, and the console's input mode and cursor are as they were before it;
# - close-show: the console closed 3 s into the graphics (graphics_part.exe): exit code 255 within
#   a second, the window gone and the console cleared;
# - session-end: the session ended (wineboot --end-session, which tells the window as Windows
#   does) amid the growing of the centre line: exit code 255 within a second;
# - file, pipe: standard output redirected to a file, or piped into a program that writes a file,
#   the report shows in the console all the same and nothing reaches the file or the pipe; Ctrl-C
#   amid the 6 s pause then ends it with exit code 255, "^C" on the console;
# - help: --help, -h and /? print the same help, Windows' own, every line within 79 columns, and
#   end at once with 0, as --version does with the version;
# - detached: started with no console at all, the program plays (the graphics part, its window
#   opened) and ends with 0, the console's bytes written to standard output as they are.
# Usage: console_test.sh WINE_PREFIX_TEMPLATE BUILD_WINDOWS_DIR INTRO_CAPTURE_PROGRAM
#        close-report|close-show|session-end|file|pipe|help|detached
# Not built here (scripts/build-windows builds them): nothing to test.
[ -f "$2/intro.exe" ] && [ -f "$2/graphics_part.exe" ] && [ -f "$2/console_probe.exe" ] || exit 77
source "$(dirname "$0")/../e2e/e2e_lib.sh"
need_tool wine wine
source "$(dirname "$0")/wine_lib.sh"
build_dir=$(cd "$2" && pwd)
intro_capture=$3
case_name=$4
probe=$build_dir/console_probe.exe

if [ "$case_name" = help ]; then
  cd "$work"
  options=(--help -h /? --version)
  for index in "${!options[@]}"; do
    timeout 30 wine "$build_dir/intro.exe" "${options[$index]}" </dev/null >"printed-$index" 2>&1 ||
      fail "intro.exe ${options[$index]} ended with $?"
    # The C runtime writes Windows' line ends to a file.
    tr -d '\r' <"printed-$index" >"text-$index"
  done
  head -n 1 text-0 | grep -qxF 'usage: intro.exe [--help | -h | /?] [--version]' ||
    fail "intro.exe --help printed: $(cat text-0)"
  cmp -s text-0 text-1 && cmp -s text-0 text-2 || fail "-h or /? does not print what --help prints"
  widest=$(awk '{ if (length($0) > widest) widest = length($0) } END { print widest }' text-0)
  [ "$widest" -le 79 ] || fail "the help has a line of $widest columns"
  grep -qx 'intro [0-9.]*' text-3 || fail "intro.exe --version printed: $(cat text-3)"
  echo "--help, -h and /? print the help, $(wc -l <text-0) lines, the widest $widest columns;" \
    "--version: $(cat text-3)"
  exit 0
fi

capture_show "$intro_capture"
start_xvfb 1280x1024x24
start_wine_server
cp "$build_dir/intro.exe" "$build_dir/graphics_part.exe" "$probe" "$work/"
cd "$work"

# close_console NAME: closes the program's console as Windows does; the program must end with exit
# code 255 within a second, how soon in `closed_after_ms`.
close_console() {
  local said
  said=$(wine console_probe.exe close "$1" 2>&1 | tr -d '\r') || fail "the probe failed: $said"
  read -r _ closed_status _ closed_after_ms _ <<<"$said"
  [[ $said == exit\ *\ after\ *\ ms ]] || fail "the probe said: $said"
  [ "$closed_status" = 255 ] ||
    fail "the console's close ended the program with $closed_status after $closed_after_ms ms"
  [ "$closed_after_ms" -le 1000 ] ||
    fail "the program ended $closed_after_ms ms after the console's close, not within 1000 ms"
}

spinner_wait_start_ms=$(report_pause_ms 3 start)
spinner_wait_end_ms=$(report_pause_ms 3 end)
amid_spinner_wait_ms=$(((spinner_wait_start_ms + spinner_wait_end_ms) / 2))
case $case_name in
  close-report)
    # The probe reads the console's mode before the program and after it, in the same console.
    start_in_pane "$display" bash -c 'stty -echo && exec wine cmd /c \
      "console_probe.exe mode before.txt & intro.exe & console_probe.exe mode after.txt"'
    sleep_until_ms "$amid_spinner_wait_ms"
    close_console intro.exe
    wait_for_exit 30
    [ -s before.txt ] && [ -s after.txt ] || fail "the probe read no console mode"
    cmp -s before.txt after.txt ||
      fail "the console was $(cat before.txt) before the program and $(cat after.txt) after"
    echo "exit 255 $closed_after_ms ms after the console's close amid the report;" \
      "the console as before: $(cat after.txt)"
    ;;
  close-show)
    start_exe_in_pane graphics_part.exe "$title_card_call"
    find_show_window 640 480 0
    sleep_until_ms 3000
    close_console graphics_part.exe
    wait_for_exit 30
    ! xdotool search --onlyvisible --name '^intro$' >/dev/null || fail "the window is still there"
    expect_blank_screen
    echo "exit 255 $closed_after_ms ms after the console's close in the show"
    ;;
  session-end)
    start_exe_in_pane graphics_part.exe "$title_card_call"
    find_show_window 640 480 0
    # Amid the growing of the centre line, where the picture is shown at every 10 ms pause.
    sleep_until_ms $((($(call_ms 2 start) + $(call_ms 2 end)) / 2 - $(call_ms 1 start)))
    end_requested_ms=$(ms_since_start)
    wineboot --end-session >"$work/wineboot.log" 2>&1 || true
    wait_for_exit 30
    expect_status 255
    expect_between "$run_ms" "$end_requested_ms" $((end_requested_ms + 1000)) \
      "the time of the exit (ms)"
    echo "exit 255 $((run_ms - end_requested_ms)) ms after the session's end"
    ;;
  file | pipe)
    redirection='> out.txt'
    # The reader ignores the pane's Ctrl-C, as `more` waits for the end of its input.
    [ "$case_name" = pipe ] && redirection='| (trap "" INT && exec cat >out.txt)'
    start_in_pane "$display" bash -c "stty -echo && wine intro.exe $redirection; "'exit ${PIPESTATUS[0]}'
    sleep_until_ms "$amid_spinner_wait_ms"
    head -n 3 "$capture_dir/report.txt" >"$work/expected"
    expect_screen "$work/expected"
    tmux_cmd send-keys -t show C-c
    wait_for_exit 30
    expect_status 255
    { head -n 3 "$capture_dir/report.txt" && echo "^C"; } >"$work/expected"
    expect_screen "$work/expected"
    [ -f out.txt ] && [ ! -s out.txt ] || fail "the $case_name got $(wc -c <out.txt) bytes"
    echo "the report in the console with output to a $case_name, which got nothing; exit 255"
    ;;
  detached)
    start_in_pane "$display" bash -c \
      'stty -echo && wine console_probe.exe detached out.txt "graphics_part.exe $0" >probe.txt' \
      "$title_card_call"
    find_show_window 640 480 0
    wait_for_exit 60
    said=$(tr -d '\r' <probe.txt)
    [[ $said == "exit 0 after "* ]] || fail "the detached program: $said"
    # The graphics part writes the console once, its clear at the end: home, clear, cursor home.
    printf '\033[H\033[2J\033[1;1H' >expected-bytes
    cmp -s out.txt expected-bytes ||
      fail "standard output got '$(od -An -c out.txt)', not the console's clear"
    echo "detached: exit 0, the window opened, the console's clear on standard output"
    ;;
  *) fail "no such case: $case_name" ;;
esac
