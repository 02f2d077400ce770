#!/usr/bin/env bash
# Checks the built Debian package as a user and the archive's tools would see it. One check per
# run, named by the first argument:
#   contents   the files dpkg -c lists, with their modes and owners, against contents.txt, none
#              of them held by an installed package; the dependencies dpkg-shlibdeps found for
#              the libraries the programs link
#   lintian    no error or warning (overridden ones aside)
#   metadata   the desktop entry and the AppStream metadata validate, the entry's Exec and Icon
#              name a program and icons of every size that the package installs
#   manuals    both manual pages render without a warning and within 80 columns, and
#              intro-capture's page names the very options its --help names
#   install    the programs run from a scratch root the package is unpacked into
# Usage: check_package.sh CHECK PACKAGE.deb
set -euo pipefail
check="$1"
package="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() {
  echo "check_package $check: $*" >&2
  exit 1
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"

case "$check" in
contents)
  listed=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
  expected=$(awk '{ print $1, "root/root", $2 }' "$here/contents.txt" | sort -k3)
  diff <(echo "$expected") <(echo "$listed") ||
    fail "the package's files differ from contents.txt (< expected, > in the package)"
  # A file another package already holds makes dpkg refuse to install the package.
  mapfile -t files < <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print substr($6, 2) }')
  held=$({ dpkg-query -S "${files[@]}" 2>/dev/null || true; } | grep -v '^intro: ' || true)
  [ -z "$held" ] || fail "installed packages hold these files already: $held"
  depends=$(dpkg-deb -f "$package" Depends)
  depended=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
  for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
    grep -qx -- "$library" <<<"$depended" || fail "Depends lacks $library: $depends"
  done
  ;;
lintian)
  lintian --fail-on error,warning "$package" || fail "lintian reports the tags above"
  ;;
metadata)
  applications="$root/usr/share/applications"
  entries=("$applications"/*.desktop)
  [ ${#entries[@]} = 1 ] || fail "expected one desktop entry, found ${entries[*]}"
  desktop-file-validate "${entries[0]}" || fail "desktop-file-validate reports the above"
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli reports the above"
  key() { sed -n "s/^$1=//p" "${entries[0]}"; }
  [ "$(key Terminal)" = true ] || fail "the entry does not open a terminal"
  [ "$(key Exec)" = /usr/games/intro ] && [ -x "$root$(key Exec)" ] ||
    fail "Exec=$(key Exec) is not the package's /usr/games/intro"
  for size_px in 48 128 256; do
    icon="$root/usr/share/icons/hicolor/${size_px}x$size_px/apps/$(key Icon).png"
    [ -f "$icon" ] || fail "no $size_px px icon named $(key Icon)"
    file -b "$icon" | grep -q "^PNG image data, $size_px x $size_px," ||
      fail "$icon is not a $size_px x $size_px PNG: $(file -b "$icon")"
  done
  ;;
manuals)
  for page in "$root"/usr/share/man/man6/intro.6demo.gz "$root"/usr/share/man/man1/intro-capture.1.gz; do
    [ -f "$page" ] || fail "no manual page $page"
    warnings=$(zcat "$page" | groff -ww -z -t -man 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $(basename "$page"): $warnings"
    # Lines set without filling (the examples) must fit a terminal of 80 columns too.
    width=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -L)
    [ "$width" -le 80 ] || fail "$(basename "$page") is $width columns wide on 80"
  done
  # The page names the options as roff writes them, with escaped hyphens.
  documented=$(zcat "$root/usr/share/man/man1/intro-capture.1.gz" |
    grep -o -- '\\-\\-[a-z][a-z\\-]*[a-z]' | sed 's/\\-/-/g' | sort -u)
  options=$("$root/usr/bin/intro-capture" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "intro-capture --help names no options"
  diff <(echo "$options") <(echo "$documented") ||
    fail "intro-capture.1 and --help name different options (< --help only, > the page only)"
  ;;
install)
  "$root/usr/bin/intro-capture" --help >"$root/help.txt" || fail "intro-capture --help failed"
  head -1 "$root/help.txt" | grep -q '^usage: intro-capture ' || fail "no usage line from --help"
  version=$(dpkg-deb -f "$package" Version)
  [ "$("$root/usr/bin/intro-capture" --version)" = "intro-capture $version" ] ||
    fail "intro-capture --version does not name the package's version $version"
  "$root/usr/bin/intro-capture" --time 12:34:56.78 --out "$root/capture" ||
    fail "the installed intro-capture could not capture the show"
  [ "$(wc -l <"$root/capture/report.txt")" = 25 ] || fail "the capture wrote no 25-line report"
  ;;
*)
  fail "unknown check"
  ;;
esac
