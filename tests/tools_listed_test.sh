#!/usr/bin/env bash
# Every Debian package a test names for a tool it needs (need_tool COMMAND PACKAGE) is one that
# scripts/setup installs, so that a new machine set up by the scripts has every tool the suite
# starts.
# Usage: tools_listed_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
named=$(grep -rhoE '^\s*need_tool [^ ]+ [a-z0-9.+-]+$' "$source_dir/tests" | awk '{ print $3 }' |
  sort -u)
[ -n "$named" ] || { echo "FAIL: no test names a tool" >&2 && exit 1; }
# The words of scripts/setup's package lists: packages=(...) and packages+=(...).
listed=$(sed -n 's/^\s*packages+\?=(\(.*\))\s*$/\1/p' "$source_dir/scripts/setup" | tr ' ' '\n' |
  sort -u)
missing=$(comm -23 <(echo "$named") <(echo "$listed"))
[ -z "$missing" ] || {
  echo "FAIL: tests need these packages, which scripts/setup does not install:" $missing >&2
  exit 1
}
echo "scripts/setup installs every package the tests name: $(echo $named)"
