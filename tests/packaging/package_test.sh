#!/usr/bin/env bash
# Makes the Debian package from the build tree, as tools/package.sh does,
# into a folder of its own, and checks it: its fields and files, the
# installed desktop entry, AppStream data and manual page, and lintian.
# Arguments: the build tree, the project's version.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DEBFULLNAME="Velmarin test" DEBEMAIL="test@velmarin.invalid" \
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/velmarin_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# --- the fields ------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = velmarin ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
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
  "-rw-r--r-- ./usr/share/applications/velmarin.desktop" \
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/velmarin.svg" \
  "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/velmarin.png" \
  "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/velmarin.png" \
  "-rw-r--r-- ./usr/share/metainfo/org.velmarin.velmarin.metainfo.xml" \
  "-rw-r--r-- ./usr/share/man/man1/velmarin.1.gz" \
  "-rw-r--r-- ./usr/share/doc/velmarin/copyright" \
  "-rw-r--r-- ./usr/share/doc/velmarin/changelog.gz"; do
  grep -qxF -- "$entry" "$work/contents" || fail "the package lacks $entry"
done
grep -v '^d' "$work/contents" | grep -v ' ./usr/\(bin\|share\)/' &&
  fail "files outside /usr/bin and /usr/share"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
for size in 48 256; do
  file "$share/icons/hicolor/${size}x$size/apps/velmarin.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}-pixel icon is $(file -b "$share/icons/hicolor/${size}x$size/apps/velmarin.png")"
done
cmp -s "$share/morvak/morvak.mdb" "$build/tools/morvak.mdb" || fail "the sample book is not the one built"

# --- the desktop entry and the AppStream data --------------------------------
desktop_entry="$share/applications/velmarin.desktop"
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate"
grep -qx "Icon=velmarin" "$desktop_entry" || fail "the desktop entry names no icon velmarin"
exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not the installed program"

metainfo="$share/metainfo/org.velmarin.velmarin.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">velmarin.desktop</launchable>" "$metainfo" ||
  fail "the AppStream data does not name the desktop entry"
newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest_release" = "<release version=\"$version\"" ] ||
  fail "the newest AppStream release is $newest_release, not $version"
zcat "$share/doc/velmarin/changelog.gz" | head -n 1 | grep -q "^velmarin ($version) " ||
  fail "the changelog's newest entry is not $version"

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

# --- lintian ---------------------------------------------------------------------
lintian --fail-on error,warning --info "$deb" || fail "lintian"
echo "PASS"
