# Shared by the tests of intro.exe under wine (sourced after e2e_lib.sh, not run): a private wine
# prefix for each test, made in an instant from the template that make_wine_prefix.sh prepared once,
# its wine server ended with the test, and the window's place on the test's X screen.

# The template's files are linked, not copied: wine writes only its registry files, which are
# copied, and files of its own it creates anew. Links need one file system, so the prefix is made
# beside the template rather than in the test's folder (/tmp is often a tmpfs of its own).
wine_template=$1
WINEPREFIX=$(mktemp -d "$wine_template.test-XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko is looked for, so that no prompt and no download comes up.
export WINEDLLOVERRIDES="mscoree,mshtml="
cp -al "$wine_template/." "$WINEPREFIX/"
for registry in "$wine_template"/*.reg; do
  cp --remove-destination "$registry" "$WINEPREFIX/"
done

end_wine() {
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap 'end_wine; end_everything' EXIT
# A test killed outright: the server ends by itself a minute after its last program.
setsid -f bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 2; done
  WINEPREFIX="$1" wineserver -k; sleep 1; rm -rf "$1"' "$$" "$WINEPREFIX" \
  </dev/null >/dev/null 2>&1

# start_wine_server: starts the prefix's wine server and its desktop on the test's X server before
# the program runs, so that the program's own start is as quick as it is on Windows.
start_wine_server() {
  wineserver -p60
  DISPLAY=$display wine cmd /c exit >/dev/null 2>&1 || fail "wine does not run"
}

# The graphics part's argument for the show from its graphics start to the end of the title card,
# the fourth call of the programme.
title_card_call=4

# find_show_window WIDTH HEIGHT [FROM_MS]: waits for intro.exe's window, from FROM_MS after the
# start (a little before the report ends when not given), its inside expected to be WIDTH x HEIGHT; sets `window_id` and where its inside stands on
# the screen, `window_left` and `window_top`. Wine draws the frame itself (see
# make_wine_prefix.sh): its border is as wide on every side, the caption adds to the top.
find_show_window() {
  sleep_until_ms "${3:-$(($(call_ms 0 end) - 3000))}"
  wait_until 50 xdotool search --onlyvisible --name '^intro$' >"$work/window" ||
    fail_with_state "no window named intro within 50 s of $(ms_since_start) ms"
  window_id=$(head -n 1 "$work/window")
  local geometry
  geometry=$(xwininfo -id "$window_id")
  geometry_field() {
    awk -F ': *' -v field="$1" '$1 ~ field { print $2 }' <<<"$geometry"
  }
  local left top width height border
  left=$(geometry_field 'Absolute upper-left X')
  top=$(geometry_field 'Absolute upper-left Y')
  width=$(geometry_field 'Width')
  height=$(geometry_field 'Height')
  border=$(((width - $1) / 2))
  [ "$border" -ge 0 ] && [ "$border" -le 16 ] && [ "$((height - border - $2))" -ge "$border" ] ||
    fail "the window, ${width}x$height at $left,$top frame included, has no inside of $1x$2"
  window_left=$((left + border))
  window_top=$((top + height - border - $2))
}

# start_exe_in_pane EXE [ARGUMENT]...: runs the exe under wine in the test's 80x25 pane, with the test's X
# display. Wine shows the console in the terminal it was started from but leaves that terminal in
# line mode with echo on: the Linux terminal itself would echo the keys typed (and Ctrl-C as
# "^C"), which a Windows console never does for a program that reads no keys. The pane's echo is
# turned off first, as a Windows console has it.
start_exe_in_pane() {
  start_in_pane "$display" bash -c 'stty -echo && exec wine "$0" "$@"' "$@"
}
