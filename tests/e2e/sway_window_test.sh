#!/usr/bin/env bash
# The window on sway, a tiling compositor, headless with its software renderer, one 1920x1080
# output: sway tiles the window to the whole output less its own title bar and border, and the
# picture stands there at the largest whole multiple that fits, 2x, centred on black in the window
# sway reports (its tree's rectangles): grim's screenshot of a moment well inside the title card's
# pauses shows exactly what the capture tool's still shows, every pixel of it a 2x2 block. The
# show from graphics start to the end of the title card (graphics_part 4) then ends by itself,
# with exit code 0. sway refuses to run as root: there it runs as the ordinary user nobody, with a
# runtime folder of its own.
# Usage: sway_window_test.sh GRAPHICS_PART_PROGRAM INTRO_CAPTURE_PROGRAM
#        COMPARE_WINDOW_SHOT_PROGRAM
source "$(dirname "$0")/e2e_lib.sh"
graphics_part=$1
intro_capture=$2
compare_window_shot=$3
need_tool sway sway
need_tool grim grim
need_tool jq jq
need_tool convert imagemagick

capture_show "$intro_capture"
graphics_ms=$(call_ms 1 start)
moment_ms=$(($(call_ms 4 start) + 3000))
capture_show "$intro_capture" --still "$moment_ms"

runtime_dir=$work/runtime
mkdir -m 700 "$runtime_dir"
cat >"$runtime_dir/config" <<'EOF'
output HEADLESS-1 mode 1920x1080 scale 1
default_border normal
EOF
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 711 "$work"
  chown -R nobody "$runtime_dir"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$runtime_dir/config" \
  >"$work/sway.log" 2>&1 &
sway_pid=$!
trap 'kill "$sway_pid" 2>/dev/null || true; end_everything' EXIT
sway_socket() {
  find "$runtime_dir" -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' | head -n 1
}
ipc_socket() {
  find "$runtime_dir" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n 1
}
sway_up() { [ -n "$(sway_socket)" ] && [ -n "$(ipc_socket)" ]; }
wait_until 30 sway_up ||
  fail "sway did not start: $(cat "$work/sway.log")"
on_sway=(env XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$(sway_socket)" SWAYSOCK="$(ipc_socket)")

start_in_pane "" "${on_sway[@]}" "$graphics_part" 4
# window_rect: the inside of the show's window, as "LEFT TOP WIDTH HEIGHT" on the output.
window_rect() {
  "${on_sway[@]}" swaymsg -t get_tree | jq -r '
    .. | objects | select(.app_id? == "example.c_seed_cc0194fe.intro") |
    "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}
window_up() { [ -n "$(window_rect)" ]; }
wait_until 20 window_up || fail_with_state "no window on sway"
sleep_until_ms $((moment_ms - graphics_ms))
read -r left top width height <<<"$(window_rect)"
echo "sway tiles the window's inside to ${width}x${height} at $left,$top"
[ "$width" -ge 1280 ] && [ "$height" -ge 960 ] && { [ "$width" -lt 1920 ] || [ "$height" -lt 1440 ]; } ||
  fail_with_state "the tiled window is ${width}x${height}, where 2x is not the largest multiple"
"${on_sway[@]}" grim "$work/shot.png" || fail_with_state "grim failed"
convert "$work/shot.png" -strip "ppm:$work/shot.ppm"
"$compare_window_shot" "$work/shot.ppm" "$capture_dir/still-$moment_ms.png" \
  $((left + (width - 1280) / 2)) $((top + (height - 960) / 2)) 2 ||
  fail_with_state "the tiled window does not show the title card at exactly 2x, centred"
echo "the tiled window shows the title card at 2x, centred, at $moment_ms ms of the show"

wait_for_exit 40
expect_status 0
