#!/usr/bin/env bash
# intro.exe as it is handed out: at most 1 MiB, importing only DLLs that come with Windows, with
# the show's icon and its manifest among its resources; and the zip holding it with README.txt and
# the licence.
# Usage: exe_test.sh INTRO_EXE INTRO_WINDOWS_ZIP SOURCE_DIR
set -euo pipefail
intro_exe=$1
zip=$2
source_dir=$3
# Not built here (scripts/build-windows builds it): nothing to test.
[ -f "$intro_exe" ] || exit 77
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

size=$(stat -c %s "$intro_exe")
[ "$size" -le 1048576 ] || fail "intro.exe is $size bytes, more than 1 MiB"
# Windows' own: the kernel, windowing and drawing, the multimedia timer and the C runtime
# Windows has carried since Windows XP.
system_dlls=" KERNEL32.dll USER32.dll GDI32.dll WINMM.dll msvcrt.dll "
imports=$(x86_64-w64-mingw32-objdump -p "$intro_exe" | awk '/DLL Name:/ { print $3 }')
[ -n "$imports" ] || fail "objdump shows no imports of intro.exe"
for dll in $imports; do
  [[ $system_dlls == *" $dll "* ]] || fail "intro.exe imports $dll, which Windows does not bring"
done
# The resource directory's types, its entries of the first level: an icon group (0x0e) and the
# manifest (0x18) must be among them.
types=$(x86_64-w64-mingw32-objdump -p "$intro_exe" |
  sed -n 's/^[0-9a-f]*   Entry: ID: 0x0000\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
[[ " $types" == *" 0e "* && " $types" == *" 18 "* ]] ||
  fail "intro.exe lacks its icon or its manifest among its resource types: $types"
strings "$intro_exe" | grep -q 'PerMonitorV2' || fail "intro.exe's manifest asks no per-monitor scale"

expected="intro.exe README.txt"
[ -f "$source_dir/LICENSE" ] && expected="$expected LICENSE.txt"
listed=$(cmake -E tar tf "$zip" | sed 's|^\./||' | grep -v '/$' | sort | tr '\n' ' ')
[ "$listed" = "$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')" ] ||
  fail "the zip holds '$listed', expected '$expected'"
echo "intro.exe: $size bytes, imports" $imports
