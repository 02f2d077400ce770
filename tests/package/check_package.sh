#!/usr/bin/env bash
# Checks the Debian packages scripts/package built, as a user and the archive's tools would see
# them. One check per run, named by the first argument:
#   contents      the files dpkg -c lists in intro and intro-capture, with their modes and
#                 owners, against contents.txt, none of them held by an installed package; each
#                 package's section, Multi-Arch and dependencies (the show's alone for intro); the
#                 -dbgsym packages hold the debug symbols of the very binaries packaged
#   lintian       no error or warning on the source and binary packages, pedantic tags included
#   hardening     hardening-check on both programs; the only unchecked calls in intro are those
#                 debian/intro.lintian-overrides explains
#   metadata      the desktop entry and the AppStream metadata validate, the entry's Exec and Icon
#                 name a program and icons of every size that the package installs, the newest
#                 release listed is the changelog's newest entry
#   manuals       both manual pages render without a warning and within 80 columns, and each
#                 names the very options its program's --help names
#   install       the programs run from a scratch root the packages are unpacked into
#   reproducible  a rebuild of the source package in another folder, on other cores kept busy, in
#                 another locale, umask and time zone, gives the same packages byte for byte
#   clean-root    the source package builds in a bare Debian 12 root with only its Build-Depends,
#                 its unit tests all run, when scripts/fresh-root has made that root here
#   autopkgtest   debian/tests run by autopkgtest on the packages, on this machine (its null
#                 runner installs the packages here): only in CI, whose machine is thrown away
# Usage: check_package.sh CHECK DIR, DIR holding the packages, as scripts/package BUILD_DIR makes
# them in BUILD_DIR/debian.
set -euo pipefail
check="$1"
dir="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
project="$(cd "$here/../.." && pwd)"

fail() {
  echo "check_package $check: $*" >&2
  exit 1
}

changes=("$dir"/intro_*.changes)
[ ${#changes[@]} = 1 ] && [ -f "${changes[0]}" ] || fail "expected one .changes file in $dir"
changes="${changes[0]}"
version=$(sed -n 's/^Version: //p' "$changes")
architecture=$(dpkg --print-architecture)
deb() { echo "$dir/$1_${version}_$architecture.deb"; }
# The names a package's Depends lists, one a line, without their versions.
depended() { dpkg-deb -f "$(deb "$1")" Depends | tr ',' '\n' | awk '{ print $1 }' | sort; }
build_id() { readelf -n "$1" | sed -n 's/^ *Build ID: //p'; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for package in intro intro-capture; do
  dpkg-deb -x "$(deb "$package")" "$root"
done

case "$check" in
contents)
  listed=$(for package in intro intro-capture; do
    dpkg-deb -c "$(deb "$package")" | awk -v package="$package" '$1 !~ /^d/ { print package, $1, $2, $6 }'
  done | sort -k4)
  expected=$(awk '{ print $1, $2, "root/root", $3 }' "$here/contents.txt" | sort -k4)
  diff <(echo "$expected") <(echo "$listed") ||
    fail "the packages' files differ from contents.txt (< expected, > in the packages)"
  # A file another package already holds makes dpkg refuse to install the package.
  mapfile -t files < <(echo "$listed" | awk '{ print substr($4, 2) }')
  held=$({ dpkg-query -S "${files[@]}" 2>/dev/null || true; } |
    grep -v '^intro\(-capture\)\?: ' || true)
  [ -z "$held" ] || fail "installed packages hold these files already: $held"
  for field in intro:Section:games intro-capture:Section:video intro:Multi-Arch:foreign \
    intro-capture:Multi-Arch:foreign; do
    IFS=: read -r package name value <<<"$field"
    [ "$(dpkg-deb -f "$(deb "$package")" "$name")" = "$value" ] ||
      fail "$package's $name is not $value"
  done
  # The show links SDL, X11, the Wayland client with libdecor and xkbcommon (its own Wayland
  # window), zlib and the C and C++ runtimes, and nothing of the video libraries nor libpng.
  show_libraries=$(printf '%s\n' libc6 libdecor-0-0 libgcc-s1 libsdl2-2.0-0 libstdc++6 \
    libwayland-client0 libx11-6 libxkbcommon0 zlib1g)
  diff <(echo "$show_libraries") <(depended intro) ||
    fail "intro's Depends differs from the show's libraries (< expected, > Depends)"
  for library in libavcodec libavformat libavutil libpng16-16 libstdc++6; do
    depended intro-capture | grep -q "^$library" || fail "intro-capture's Depends lacks $library"
  done
  for program in usr/games/intro usr/bin/intro-capture; do
    package=$(basename "$program")
    id=$(build_id "$root/$program")
    [ -n "$id" ] || fail "$program has no build ID"
    dpkg-deb -c "$(deb "$package-dbgsym")" | grep "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" >/dev/null ||
      fail "$package-dbgsym holds no debug symbols for $program's build ID $id"
  done
  ;;
lintian)
  lintian --pedantic --fail-on error,warning "$changes" || fail "lintian reports the tags above"
  ;;
hardening)
  # Debian 12's C start-up files carry no control-flow protection notes, so no program linked
  # with them has any: that check waits for Debian 13.
  hardening-check --nocfprotection "$root/usr/bin/intro-capture" ||
    fail "intro-capture lacks the hardening above"
  hardening-check --nocfprotection --nofortify "$root/usr/games/intro" ||
    fail "intro lacks the hardening above"
  unchecked=$({ hardening-check --verbose "$root/usr/games/intro" || true; } |
    sed -n 's/^\s*unprotected: //p' | sort -u)
  extra=$(comm -23 <(echo "$unchecked") <(printf '%s\n' memcpy memmove memset poll ppoll read))
  [ -z "$extra" ] ||
    fail "intro calls functions unchecked that debian/intro.lintian-overrides does not explain: $extra"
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
  # The newest release the catalogue lists is the changelog's newest entry, on its day.
  release=$(grep -o '<release [^>]*>' "$root"/usr/share/metainfo/*.metainfo.xml | head -n 1)
  changelog_day=$(date -u -d "$(dpkg-parsechangelog -l "$project/debian/changelog" -S Date)" +%F)
  [ "$release" = "<release version=\"$version\" date=\"$changelog_day\"/>" ] ||
    fail "the metainfo's newest release is $release, the changelog's $version of $changelog_day"
  for size_px in 48 128 256; do
    icon="$root/usr/share/icons/hicolor/${size_px}x$size_px/apps/$(key Icon).png"
    [ -f "$icon" ] || fail "no $size_px px icon named $(key Icon)"
    file -b "$icon" | grep -q "^PNG image data, $size_px x $size_px," ||
      fail "$icon is not a $size_px x $size_px PNG: $(file -b "$icon")"
  done
  ;;
manuals)
  for program in usr/games/intro:man6/intro.6demo usr/bin/intro-capture:man1/intro-capture.1; do
    page="$root/usr/share/man/${program#*:}.gz"
    program="$root/${program%%:*}"
    [ -f "$page" ] || fail "no manual page $page"
    warnings=$(zcat "$page" | groff -ww -z -t -man 2>&1)
    [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $(basename "$page"): $warnings"
    # Lines set without filling (the examples) must fit a terminal of 80 columns too.
    width=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -L)
    [ "$width" -le 80 ] || fail "$(basename "$page") is $width columns wide on 80"
    # The page names the options as roff writes them, with escaped hyphens.
    documented=$(zcat "$page" | grep -o -- '\\-\\-[a-z][a-z\\-]*[a-z]' | sed 's/\\-/-/g' | sort -u)
    options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || fail "$(basename "$program") --help names no options"
    diff <(echo "$options") <(echo "$documented") ||
      fail "$(basename "$page") and --help name different options (< --help only, > the page only)"
  done
  ;;
install)
  for program in usr/games/intro usr/bin/intro-capture; do
    name=$(basename "$program")
    "$root/$program" --help >"$root/help.txt" || fail "$name --help failed"
    head -1 "$root/help.txt" | grep -q "^usage: $name " || fail "no usage line from $name --help"
    [ "$("$root/$program" --version)" = "$name $version" ] ||
      fail "$name --version does not name the package's version $version"
  done
  "$root/usr/bin/intro-capture" --time 12:34:56.78 --out "$root/capture" ||
    fail "the installed intro-capture could not capture the show"
  [ "$(wc -l <"$root/capture/report.txt")" = 25 ] || fail "the capture wrote no 25-line report"
  ;;
reproducible)
  # A rebuild of the source package as anyone would make it (dpkg-source -x, dpkg-buildpackage),
  # in another folder, of another length, under other conditions: on at most two cores, each kept
  # busy by two loops meanwhile, in another locale, umask and time zone.
  elsewhere="$root/another/folder/of/another/length"
  mkdir -p "$elsewhere"
  cp "$dir/intro_$version.dsc" "$dir"/intro_"$version".tar.* "$elsewhere/"
  allowed=()
  IFS=, read -ra ranges < <(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status)
  for range in "${ranges[@]}"; do
    for ((core = ${range%-*}; core <= ${range#*-}; core++)); do allowed+=("$core"); done
  done
  cores=("${allowed[@]: -2}")
  loops=()
  trap 'kill "${loops[@]}" 2>/dev/null || true; rm -rf "$root"' EXIT
  for core in "${cores[@]}" "${cores[@]}"; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    loops+=($!)
  done
  locale=C
  [ "$(locale charmap 2>/dev/null)" != UTF-8 ] && locale=C.UTF-8
  [ "$(umask)" = 0022 ] && mask=0007 || mask=0022
  core_list=$(IFS=,; echo "${cores[*]}")
  echo "the rebuild: cores $core_list, LC_ALL=$locale, umask $mask, TZ=XYZ-13:45, in $elsewhere"
  (cd "$elsewhere" && umask "$mask" && dpkg-source -x "intro_$version.dsc" source >/dev/null &&
    cd source && env -u SOURCE_DATE_EPOCH LC_ALL=$locale TZ=XYZ-13:45 taskset -c "$core_list" \
    dpkg-buildpackage -us -uc -b -j"${#cores[@]}" >../build.log 2>&1) ||
    fail "the rebuild failed: $(tail -n 30 "$elsewhere/build.log")"
  kill "${loops[@]}"
  for built in "$dir"/*.deb; do
    again="$elsewhere/$(basename "$built")"
    [ -f "$again" ] || fail "the rebuild made no $(basename "$built")"
    cmp -s "$built" "$again" || {
      diff <(dpkg-deb -c "$built") <(dpkg-deb -c "$again") >&2 || true
      fail "$(basename "$built") differs between the build and the rebuild of its source"
    }
  done
  echo "every .deb, the -dbgsym ones included, is the same in the rebuild"
  ;;
clean-root)
  # The source package in a bare Debian 12 root with its Build-Depends alone, its unit tests run
  # (video tests included, none skipped); the root is the one scripts/fresh-root keeps.
  base="${INTRO_FRESH_ROOT:-/var/cache/intro/bookworm}"
  if [ ! -f "$base/.intro-complete" ] || { [ "$(id -u)" != 0 ] && ! sudo -n true 2>/dev/null; }; then
    echo "check_package clean-root: skipped: no bare root made by scripts/fresh-root --make in" \
      "$base, or no root rights to enter it"
    exit 77
  fi
  work="$root/clean-root"
  mkdir "$work"
  cp "$dir/intro_$version.dsc" "$dir"/intro_"$version".tar.* "$work/"
  "$project/scripts/fresh-root" "$work" bash -c '
    set -e
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
    dpkg-source -x ./*.dsc source >/dev/null
    cd source
    apt-get build-dep -y -qq --no-install-recommends . >/dev/null
    dpkg-buildpackage -us -uc -b >../build.log 2>&1' ||
    fail "the source package did not build in the bare root: $(tail -n 40 "$work/build.log" 2>/dev/null)"
  grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "no unit tests ran in the build"
  skipped=$(grep -E '\(Skipped\)$' "$work/build.log" || true)
  [ -z "$skipped" ] || fail "tests skipped in the bare root: $skipped"
  ;;
autopkgtest)
  if [ "${CI:-}" != true ]; then
    echo "check_package autopkgtest: skipped outside CI: its null runner installs the packages here"
    exit 77
  fi
  autopkgtest "$changes" -- null || fail "autopkgtest failed"
  ;;
*)
  fail "unknown check"
  ;;
esac
