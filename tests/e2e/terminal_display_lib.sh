# Shared by the end-to-end tests of the terminal display (sourced after e2e_lib.sh, not run): the
# capture tool's timeline and stills of the same show, an xterm that answers as a VT340 with
# sixel graphics, and screenshots of it (the xterm's text area is the X screen's top left).

capture_dir=$work/capture

# capture_stills INTRO_CAPTURE_PROGRAM [MS]...: writes the timeline, and a still for each MS.
capture_stills() {
  local program=$1
  shift
  local arguments=()
  for ms in "$@"; do arguments+=(--still "$ms"); done
  "$program" --time 12:34:56.78 --fps 60 --out "$capture_dir" "${arguments[@]}" >/dev/null
}

# call_ms CALL start|end: when the call of the programme begins or ends, in whole ms.
call_ms() {
  local column=3
  [ "$2" = end ] && column=4
  awk -F '\t' -v call="$1" -v column="$column" '$1 == call { printf "%d\n", $column }' \
    "$capture_dir/timeline.tsv"
}

# start_in_xterm PROGRAM [ARGUMENT]...: runs the program, with no display of its own, through
# pane_runner.sh in a 120x40 xterm at the top left of the X screen, with no border, answering as a
# VT340 with 256 colour registers; sets `start_us`, `pid`, `pane_tty` and the xterm's text area:
# `area_width_px`, `area_height_px`, `cell_width_px`, `cell_height_px`.
start_in_xterm() {
  xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
    -xrm 'XTerm*internalBorder: 0' -xrm 'XTerm*borderWidth: 0' -xrm 'XTerm*cursorBlink: false' \
    -geometry 120x40+0+0 \
    -e bash -c 'tty >"$0/tty" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"' \
    "$pane_dir" "$e2e_dir/pane_runner.sh" "$pane_dir" "$@" >"$work/xterm.log" 2>&1 &
  wait_until 30 test -s "$pane_dir/start_us" ||
    fail "the program did not start in the xterm: $(cat "$work/xterm.log")"
  start_us=$(<"$pane_dir/start_us")
  pid=$(<"$pane_dir/pid")
  pane_tty=$(<"$pane_dir/tty")
  local geometry
  geometry=$(xwininfo -id "$(xdotool search --class xterm | head -n 1)")
  area_width_px=$(awk -F ': *' '$1 ~ /Width/ { print $2 }' <<<"$geometry")
  area_height_px=$(awk -F ': *' '$1 ~ /Height/ { print $2 }' <<<"$geometry")
  cell_width_px=$((area_width_px / 120))
  cell_height_px=$((area_height_px / 40))
}

# screenshot FILE: the X screen as a binary PPM.
screenshot() {
  xwd -display "$display" -root -silent | convert xwd:- -strip "ppm:$1"
}

# pixel FILE X Y: the colour of one pixel of a screenshot.
pixel() {
  convert "$1" -format "%[pixel:p{$2,$3}]" info:
}

# colours_in FILE WIDTHxHEIGHT+X+Y: how many colours a part of a screenshot holds.
colours_in() {
  convert "$1" -crop "$2" +repage -format %k info:
}

# expect_cleared_xterm FILE: the text area is blank but for the cursor, shown in the first cell.
expect_cleared_xterm() {
  local background
  background=$(pixel "$1" $((area_width_px - 1)) $((area_height_px - 1)))
  [ "$(colours_in "$1" "${area_width_px}x$((area_height_px - cell_height_px))+0+$cell_height_px")" = 1 ] &&
    [ "$(colours_in "$1" "$((area_width_px - cell_width_px))x${cell_height_px}+${cell_width_px}+0")" = 1 ] &&
    [ "$(pixel "$1" $((area_width_px - 1)) 0)" = "$background" ] ||
    fail "the xterm is not cleared"
  [ "$(pixel "$1" $((cell_width_px / 2)) $((cell_height_px / 2)))" != "$background" ] ||
    fail "the xterm shows no cursor in its first cell"
}
