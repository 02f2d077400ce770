#!/usr/bin/env bash
# One whole show on the virtual machine through intro-capture, run under whatever checker stands
# in front of it (nothing for a sanitizer build, valgrind as a prefix): it must end with exit code
# 0 after the last call of the programme, with nothing on standard error, where the checkers
# report.
# Usage: virtual_show_test.sh [CHECKER [OPTION]...] INTRO_CAPTURE_PROGRAM
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/intro-virtual-show.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
"$@" --time 12:34:56.78 --out "$work/capture" 2>"$work/stderr" || status=$?
if [ "$status" != 0 ] || [ -s "$work/stderr" ]; then
  cat "$work/stderr" >&2
  echo "FAIL: the show ended with exit code $status" >&2
  exit 1
fi
grep -q "^17	WipeToBlack	" "$work/capture/timeline.tsv" ||
  { echo "FAIL: the timeline does not reach the last call" >&2 && exit 1; }
echo "the whole show played, exit code 0, nothing reported"
