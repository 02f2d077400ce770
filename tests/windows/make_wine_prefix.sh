#!/usr/bin/env bash
# Prepares the wine prefix the tests of intro.exe copy: made once, quietly, with no window, no
# prompt and no network (no Mono or Gecko looked for), its windows managed by wine itself; quick
# when it is there already.
# Usage: make_wine_prefix.sh TEMPLATE_DIR
set -euo pipefail
template=$1
source "$(dirname "$0")/../need_tool.sh"
need_tool wineboot wine
[ -f "$template/.intro-ready" ] && exit 0
rm -rf "$template" "$template.part"
export WINEPREFIX=$template.part WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init >"$template.log" 2>&1 ||
  { cat "$template.log" >&2; exit 1; }
# The tests' X servers run no window manager, and wine would wait two seconds for one to take
# each closed window away: wine is told to manage its windows itself, frame and caption included.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$template.log" 2>&1 ||
  { cat "$template.log" >&2; exit 1; }
wineserver -w
touch "$WINEPREFIX/.intro-ready"
mv "$WINEPREFIX" "$template"
