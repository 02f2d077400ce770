#!/bin/sh
# Writes a Windows icon file holding the PNG pictures given, each as one of its sizes; Windows
# reads PNG-compressed icon entries since Vista.
# Usage: make_icon.sh OUT.ico PNG...
set -eu
out=$1
shift
# little_endian BYTES VALUE: VALUE as that many bytes, least significant first, in octal escapes.
little_endian() {
  bytes=$1 value=$2 escapes=""
  while [ "$bytes" -gt 0 ]; do
    escapes="$escapes$(printf '\\%03o' $((value % 256)))"
    value=$((value / 256))
    bytes=$((bytes - 1))
  done
  printf "$escapes"
}
# A PNG's width and height stand in its header as big-endian 32-bit numbers at bytes 16 and 20.
png_side() {
  od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}
{
  little_endian 2 0
  little_endian 2 1
  little_endian 2 $#
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    width=$(png_side "$png" 16)
    height=$(png_side "$png" 20)
    size=$(wc -c <"$png")
    # 256 pixels stand as 0 in the entry's one-byte sides.
    little_endian 1 $((width % 256))
    little_endian 1 $((height % 256))
    little_endian 1 0
    little_endian 1 0
    little_endian 2 1
    little_endian 2 32
    little_endian 4 "$size"
    little_endian 4 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.part"
mv "$out.part" "$out"
