#!/usr/bin/env bash
# intro.exe as it is handed out: at most 1 MiB, importing only DLLs that come with Windows; among
# its resources (read by icoutils' wrestool) its manifest, its icon at 16, 24, 32, 48 and 256 px in
# 32-bit colour, the small ones not blank, and a version resource naming the product, the
# description, the copyright with the licence and the project's version, in its numbers and its
# texts; and the zip holding it with README.txt and the licence.
# Usage: exe_test.sh INTRO_EXE INTRO_WINDOWS_ZIP SOURCE_DIR VERSION
set -euo pipefail
intro_exe=$1
zip=$2
source_dir=$3
version=$4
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
source "$source_dir/tests/need_tool.sh"
need_tool wrestool icoutils
need_tool convert imagemagick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The resources' types: icons (3), the icon group (14), the version (16), the manifest (24).
types=$(wrestool -l "$intro_exe" | sed -n 's/^--type=\([0-9]*\) .*/\1/p' | sort -un | tr '\n' ' ')
[ "$types" = "3 14 16 24 " ] || fail "intro.exe's resource types are $types, not 3 14 16 24"

wrestool -x --type=14 "$intro_exe" >"$work/intro.ico" || fail "wrestool reads no icon group"
icons=$(icotool -l "$work/intro.ico" |
  sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2@\3/p' |
  sort -n | tr '\n' ' ')
[ "$icons" = "16x16@32 24x24@32 32x32@32 48x48@32 256x256@32 " ] ||
  fail "intro.exe's icon has the pictures $icons (width x height @ bits per pixel)"
for size_px in 16 32; do
  icotool -x --width="$size_px" --output="$work/icon-$size_px.png" "$work/intro.ico" ||
    fail "the $size_px px icon cannot be read"
  # The title card's red on black: a picture of one colour alone is a blank square.
  colours=$(convert "$work/icon-$size_px.png" -format '%k' info:)
  [ "$colours" -ge 2 ] || fail "the $size_px px icon is of a single colour"
done

wrestool -x --raw --type=16 "$intro_exe" >"$work/version.res" || fail "wrestool reads no version"
# The texts are UTF-16; the fixed part holds the numbers, after its signature 0xFEEF04BD and its
# own version: the file's and the product's version, each major << 16 | minor, then patch << 16 |
# build.
texts=$(iconv -f UTF-16LE -t UTF-8 -c <"$work/version.res" | tr -c '[:print:]' '\n' | grep -v '^$')
for text in ProductName intro FileDescription "intro, a 1994-style PC intro" FileVersion \
  ProductVersion "$version" OriginalFilename intro.exe LegalCopyright \
  "Copyright (c) 2026 the intro authors. MIT licence."; do
  grep -qxF "$text" <<<"$texts" || fail "intro.exe's version resource lacks \"$text\": $texts"
done
IFS=. read -r major minor patch <<<"$version"
fixed=$(od -An -v -tx4 -w4 "$work/version.res" | tr -d ' ' | grep -A5 -x feef04bd | tail -n 4 |
  tr '\n' ' ')
expected=$(printf '%08x %08x %08x %08x ' $((major << 16 | minor)) $((patch << 16)) \
  $((major << 16 | minor)) $((patch << 16)))
[ "$fixed" = "$expected" ] || fail "the version's numbers are $fixed, expected $expected"
strings "$intro_exe" | grep -q 'PerMonitorV2' || fail "intro.exe's manifest asks no per-monitor scale"

expected="intro.exe README.txt"
[ -f "$source_dir/LICENSE" ] && expected="$expected LICENSE.txt"
listed=$(cmake -E tar tf "$zip" | sed 's|^\./||' | grep -v '/$' | sort | tr '\n' ' ')
[ "$listed" = "$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')" ] ||
  fail "the zip holds '$listed', expected '$expected'"
echo "intro.exe: $size bytes, imports" $imports "; version $version; icons $icons"
