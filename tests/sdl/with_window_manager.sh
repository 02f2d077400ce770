#!/usr/bin/env bash
# Runs a command on the X server of DISPLAY with openbox, a small window manager, managing its
# windows: openbox is started first and ended after the command, whose exit status is kept.
# Usage: with_window_manager.sh COMMAND [ARGUMENT]...
set -euo pipefail
source "$(dirname "$0")/../need_tool.sh"
need_tool openbox openbox
need_tool xprop x11-utils
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
trap 'kill "$openbox_pid" 2>/dev/null || true' EXIT
# A window manager announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$openbox_pid" 2>/dev/null || { echo "openbox did not start" >&2 && exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  { echo "openbox did not take the screen" >&2 && exit 1; }
"$@"
