#!/usr/bin/env bash
# The show in the terminals people use, each on an X server of its own, from graphics start
# (graphics_part) up to a moment or two well inside long pauses; there the picture must show what
# the capture tool's still of that moment shows, within 1% per channel (sixel colours are given in
# whole percent), then SIGTERM ends the program. The terminals:
# - big: an xterm of 200x61 cells of 8x16 (1600x976 px), which takes sixel images of 1000x1000
#   px at most: the picture at 1x at the top left, at the complete title card and the first
#   caption card;
# - resize: a 120x40 xterm made larger, then smaller, after the title card's first moment: at
#   the complete title card the whole picture stands again at the top left;
# - hidden: an 80x24 xterm behind a relay that tells no pixels and passes no question for the
#   cell size or the text area: the picture at a third, which surely fits, at the complete
#   title card;
# - mlterm, konsole (kitty chosen), konsole-sixel (INTRO_DISPLAY=sixel) and kitty: the picture
#   at the top left of the text area (found in the screenshot, below the terminal's own menus
#   and beside its scroll bar) at the complete title card and the first caption card.
# Usage: terminal_picture_test.sh GRAPHICS_PART INTRO_CAPTURE COMPARE_WINDOW_SHOT PTY_RELAY
#        TERMINAL
source "$(dirname "$0")/e2e_lib.sh"
pane_screen() {
  echo "(a terminal on the X server)"
}
graphics_part=$1
intro_capture=$2
compare_window_shot=$3
pty_relay=$4
terminal=$5

capture_show "$intro_capture"
# The moments on the capture's timeline; the program, started at the graphics, reaches them the
# report's length sooner.
graphics_ms=$(call_ms 1 start)
title_ms=$(($(call_ms 4 end) - 2500))
caption_ms=$(($(call_ms 8 start) + 2500))
first_title_ms=$(($(call_ms 4 start) + 3000))
moments=("$title_ms" "$caption_ms")
place=(find find)
scale=1
# To the end of the first caption card, the 8th call.
part=("$graphics_part" 8)
program=("${part[@]}")
case $terminal in
  big)
    need_tool xterm xterm
    start_xvfb 1700x1100x24
    terminal_command=("${xterm_command[@]}" -fn 8x16 -geometry 200x61+0+0 -e)
    place=(0 0)
    ;;
  resize)
    need_tool xterm xterm
    start_xvfb 1400x1100x24
    terminal_command=("${xterm_command[@]}" -geometry 120x40+0+0 -e)
    moments=("$title_ms")
    place=(0 0)
    ;;
  hidden)
    need_tool xterm xterm
    start_xvfb 1024x768x24
    terminal_command=("${xterm_command[@]}" -geometry 80x24+0+0 -e)
    program=("$pty_relay" --hide-pixels -- "${part[@]}")
    moments=("$title_ms")
    place=(0 0)
    scale=1/3
    ;;
  mlterm)
    need_tool mlterm mlterm
    start_xvfb 1024x768x24
    terminal_command=(mlterm --geometry 120x40+0+0 -e)
    ;;
  konsole | konsole-sixel)
    need_tool konsole konsole
    start_xvfb 1400x1000x24
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
    terminal_command=(konsole --nofork -e)
    [ "$terminal" = konsole-sixel ] && program=(env INTRO_DISPLAY=sixel "${part[@]}")
    ;;
  kitty)
    need_tool kitty kitty
    start_xvfb 1400x1000x24
    export LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=$work
    terminal_command=(kitty --config NONE -o remember_window_size=no
      -o initial_window_width=1000 -o initial_window_height=800 -e)
    ;;
  *) fail "no such terminal: $terminal" ;;
esac
still_arguments=()
for ms in "${moments[@]}"; do still_arguments+=(--still "$ms"); done
capture_show "$intro_capture" "${still_arguments[@]}"

start_in_terminal "${program[@]}"
if [ "$terminal" = resize ]; then
  window=$(xdotool search --class xterm | head -n 1)
  sleep_until_ms $((first_title_ms - graphics_ms))
  xdotool windowsize "$window" 1300 1000
  sleep 1
  xdotool windowsize "$window" 700 520
fi

for ms in "${moments[@]}"; do
  sleep_until_ms $((ms - graphics_ms))
  late_ms=$(($(ms_since_start) - (ms - graphics_ms)))
  # The moments lie at least 2.5 s inside their pauses: up to 1 s late still shows them.
  [ "$late_ms" -le 1000 ] || fail "the screenshot at $ms ms came $late_ms ms late"
  screenshot "$work/shot-$ms.ppm"
  "$compare_window_shot" "$work/shot-$ms.ppm" "$capture_dir/still-$ms.png" "${place[@]}" \
    "$scale" --tolerance 2 || fail "the $terminal terminal does not show the still of $ms ms"
  echo "the $terminal terminal shows the still of $ms ms"
done
kill -TERM "$pid"
wait_for_exit 10
exit 0
