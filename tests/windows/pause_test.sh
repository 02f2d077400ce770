#!/usr/bin/env bash
# The pause of intro.exe's backend under wine, with its window open: pause_bench.exe's overshoot
# for pauses of 1, 10, 50 and 100 ms. Fails when the median of any comes 1 ms late or more, as
# with a timer left at the system's default tick, and prints the figures.
# Usage: pause_test.sh WINE_PREFIX_TEMPLATE PAUSE_BENCH_EXE
[ -f "$2" ] || exit 77
source "$(dirname "$0")/../e2e/e2e_lib.sh"
need_tool wine wine
source "$(dirname "$0")/wine_lib.sh"
pause_bench=$2

start_xvfb 1280x1024x24
start_wine_server
DISPLAY=$display wine "$pause_bench" >"$work/figures" 2>&1 || fail "pause_bench.exe failed:
$(cat "$work/figures")"
cat "$work/figures"
grep -q 'window open' "$work/figures" || fail "pause_bench.exe opened no window"
awk '$1 ~ /^[0-9]+$/ && $3 >= 1 { late = 1; print "FAIL: the median pause of " $1 " ms comes " $3 " ms late" }
  END { exit late }' "$work/figures" >&2
