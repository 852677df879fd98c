#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian packages of the source tree as tools/package.sh does
# (dpkg-buildpackage, lintian --pedantic and the autopkgtest checks), into a
# folder of its own, and checks what they hold: the fields, the files, the
# installed desktop entry, AppStream data and manual page.
# Arguments: the build tree, the project's version.
set -euo pipefail
build=$1
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

debian_version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "${debian_version%-*}" = "$version" ] ||
  fail "debian/changelog gives $debian_version, the project $version"
arch=$(dpkg --print-architecture)

# What building the package needs is what tools/setup.sh installs for it, so
# that tools/package.sh works on a bare system.
setup_lists=$(sed -n '/^program_packages=(/,/^)/p;/^package_packages=(/,/^)/p' "$top/tools/setup.sh" |
  grep -v '^ *#')
build_depends=$(awk '/^Build-Depends:/ {on = 1; sub(/^Build-Depends:/, "")} on && /^[A-Z]/ && !/^Build-Depends/ {on = 0} on' \
  "$top/debian/control" | tr ',' '\n' | sed 's/([^)]*)//; s/[[:space:]]//g' | grep -v '^$')
for package in $build_depends; do
  [ "$package" = debhelper-compat ] && package=debhelper
  grep -Eq "(^|[[:space:](])$package([[:space:])]|$)" <<<"$setup_lists" ||
    fail "debian/control builds with $package, which tools/setup.sh does not install"
done

DEBFULLNAME="Velmarin test" DEBEMAIL="test@velmarin.invalid" \
  "$top/tools/package.sh" "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "tools/package.sh failed"; }
# Lintian's and the checks' temporary files went into the run's own folder,
# removed with it.
[ ! -e "$work/out/package-run" ] || fail "the run left its folder"
grep -q "^autopkgtest check: command-line" "$work/package.log" || fail "no command-line check ran"
grep -q "^autopkgtest check: window" "$work/package.log" || fail "no window check ran"

deb="$work/out/velmarin_${debian_version}_$arch.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); the run made: $(ls "$work/out")"
for made in "velmarin_$debian_version.dsc" "velmarin_$version.orig.tar.xz" \
  "velmarin_$debian_version.debian.tar.xz" "velmarin-dbgsym_${debian_version}_$arch.deb"; do
  [ -f "$work/out/$made" ] || fail "no $made; the run made: $(ls "$work/out")"
done
# The upstream tarball holds the tree without the packaging and the builds.
tar -tJf "$work/out/velmarin_$version.orig.tar.xz" >"$work/orig"
grep -qx "velmarin-$version/CMakeLists.txt" "$work/orig" || fail "the upstream tarball lacks CMakeLists.txt"
grep -q "^velmarin-$version/\(debian\|build\|\.git\)/" "$work/orig" &&
  fail "the upstream tarball holds debian/, a build tree or .git"

# --- the fields ------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = velmarin ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$debian_version" ] || fail "Version is $(field Version), not $debian_version"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority is $(field Priority)"
[ "$(field Maintainer)" = "Velmarin test <test@velmarin.invalid>" ] ||
  fail "Maintainer is $(field Maintainer), not the packager named"
[ -z "$(field Homepage)" ] || fail "a Homepage is given: $(field Homepage)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "study tool for reading one book of scripture" ] ||
  fail "the one-line description is $(head -n 1 <<<"$description")"
(($(wc -l <<<"$description") > 5)) || fail "no long description"
grep -q "&apos;\|&amp;" <<<"$description" && fail "the description holds XML entities"

depends=$(field Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libmdb3 \
  fonts-liberation fonts-dejavu-core; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends does not name $package: $depends"
done
grep -q -- "-dev\b" <<<"$depends" && fail "Depends names a development package: $depends"

# --- the files -------------------------------------------------------------
dpkg-deb --contents "$deb" | awk '{print $1, $6}' >"$work/contents"
for entry in \
  "-rwxr-xr-x ./usr/bin/velmarin" \
  "-rw-r--r-- ./usr/share/morvak/morvak.mdb" \
  "-rw-r--r-- ./usr/share/applications/org.velmarin.velmarin.desktop" \
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/org.velmarin.velmarin.svg" \
  "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/org.velmarin.velmarin.png" \
  "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/org.velmarin.velmarin.png" \
  "-rw-r--r-- ./usr/share/metainfo/org.velmarin.velmarin.metainfo.xml" \
  "-rw-r--r-- ./usr/share/man/man1/velmarin.1.gz" \
  "-rw-r--r-- ./usr/share/doc/velmarin/copyright" \
  "-rw-r--r-- ./usr/share/doc/velmarin/changelog.Debian.gz"; do
  grep -qxF -- "$entry" "$work/contents" || fail "the package lacks $entry"
done
grep -v '^d' "$work/contents" | grep -v ' ./usr/\(bin\|share\)/' &&
  fail "files outside /usr/bin and /usr/share"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
for size in 48 256; do
  png="$share/icons/hicolor/${size}x$size/apps/org.velmarin.velmarin.png"
  file "$png" | grep -q "PNG image data, $size x $size," || fail "the ${size}-pixel icon is $(file -b "$png")"
done
cmp -s "$share/morvak/morvak.mdb" "$build/tools/morvak.mdb" || fail "the sample book is not the one built"

# --- the desktop entry and the AppStream data --------------------------------
desktop_entry="$share/applications/org.velmarin.velmarin.desktop"
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate"
grep -qx "Icon=org.velmarin.velmarin" "$desktop_entry" || fail "the desktop entry names another icon"
# The class Qt gives the program's windows, by which a desktop ties them to
# the entry: the application's name.
grep -qx "StartupWMClass=Velmarin" "$desktop_entry" || fail "the desktop entry names another window class"
exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not the installed program"

metainfo="$share/metainfo/org.velmarin.velmarin.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate --pedantic"; }
# Debian 12's AppStream knows the developer only as developer_name, and says
# so; nothing else may be said.
grep -E "^[EWIP]:" "$work/appstream.log" | grep -v "unknown-tag developer$" &&
  fail "appstreamcli validate --pedantic: $(cat "$work/appstream.log")"
grep -q "<launchable type=\"desktop-id\">org.velmarin.velmarin.desktop</launchable>" "$metainfo" ||
  fail "the AppStream data does not name the desktop entry"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" ||
  fail "the AppStream data does not give the licence"
newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest_release" = "<release version=\"$version\"" ] ||
  fail "the newest AppStream release is $newest_release, not $version"
grep -q "^License: GPL-3+$" "$share/doc/velmarin/copyright" || fail "the copyright file gives no GPL-3+"

# --- the manual page -----------------------------------------------------------
page="$share/man/man1/velmarin.1.gz"
zcat "$page" | groff -man -Tutf8 -ww -b -z 2>"$work/groff.log"
[ ! -s "$work/groff.log" ] || { cat "$work/groff.log" >&2; fail "groff warns on the manual page"; }
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
  >/dev/null 2>"$work/man.log"
[ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "man warns on the manual page"; }
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
grep -Eq "^Velmarin $version[[:space:]]" <<<"$(tail -n 1 <<<"$rendered")" ||
  fail "the manual page names another version: $(tail -n 1 <<<"$rendered")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
  grep -qx "$section" <<<"$rendered" || fail "the manual page has no section $section"
done
# Every option the program takes is in the manual page.
for option in $("$build/bin/velmarin" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$rendered" || fail "the manual page does not give $option"
done

echo "PASS"
