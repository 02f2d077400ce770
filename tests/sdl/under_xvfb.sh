#!/usr/bin/env bash
# Runs a test program against an X server of its own, which picks a free display itself, with a
# temporary folder of its own (TEST_TMPDIR); both are gone when it ends.
# Usage: under_xvfb.sh SCREEN_SIZE PROGRAM [ARGUMENT]...
set -euo pipefail
screen_size=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/intro-xvfb.XXXXXX")
xvfb_pid=""
end_server() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_server EXIT

source "$(dirname "$0")/../xvfb.sh"
if ! start_own_xvfb "$screen_size" "$work"; then
  echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" TEST_TMPDIR="$work" "$@"
