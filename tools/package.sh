#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian packages of this tree the Debian way (debian/, built by
# dpkg-buildpackage): the source package velmarin_<version>.dsc with its
# tarballs, and the binary package velmarin_<version>_<arch>.deb with its
# debug symbols. Then checks them: lintian --pedantic, where every tag left
# fails unless debian/ overrides it with its reason, and the autopkgtest
# checks (debian/tests) run on the program the .deb holds.
#   tools/package.sh [FOLDER]   writes the packages into FOLDER (build/)
# The packager is named by DEBFULLNAME and DEBEMAIL, as for Debian's own
# tools; without them, an address that is plainly none.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" package
out=${1:-$top/build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Everything the run makes besides the packages, lintian's and the checks'
# temporary files included, goes into a folder of its own, removed at the end.
work="$out/package-run"
rm -rf "$work"
mkdir "$work"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"

cd "$top"
package=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
# Every date the build writes is the changelog's, so that two builds of the
# same tree give the same bytes.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
export SOURCE_DATE_EPOCH

# The tree is built from a copy, without the build trees (nor the folder the
# packages go to); the upstream tarball is that copy less debian/, its
# members as a fresh checkout gives them whatever the umask.
source="$work/src/$package-$upstream"
mkdir -p "$source"
exclude=(--exclude=./.git --exclude='./build*' --exclude='*.user')
case "$out/" in "$top"/*) exclude+=(--exclude="./${out#"$top"/}") ;; esac
tar -C "$top" "${exclude[@]}" -cf - . | tar -C "$source" -xf -
tar -C "$work/src" --exclude="$package-$upstream/debian" --sort=name \
  --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=go-w \
  -cJf "$work/src/${package}_$upstream.orig.tar.xz" "$package-$upstream"

if [ -n "${DEBEMAIL:-}" ]; then
  maintainer="${DEBFULLNAME:-Velmarin packager} <$DEBEMAIL>"
  sed -i "s/^Maintainer: .*/Maintainer: $maintainer/" "$source/debian/control"
  sed -i "0,/^ -- .*>  /s|| -- $maintainer  |" "$source/debian/changelog"
fi

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$source" && dpkg-buildpackage -us -uc -S && dpkg-buildpackage -us -uc -b) \
  >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; echo "dpkg-buildpackage failed" >&2; exit 1; }
rm -f "$out/${package}_"* "$out/${package}-dbgsym_"*
find "$work/src" -maxdepth 1 -type f -exec mv -t "$out" {} +
deb="$out/${package}_${version}_$arch.deb"

lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$out/${package}_${version}_source.changes" "$out/${package}_${version}_$arch.changes"

# The autopkgtest checks, each run on the program as the .deb installs it,
# unpacked into a folder of this run.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for test in $(sed -n 's/^Tests: *//p' "$top/debian/tests/control"); do
  echo "autopkgtest check: $test"
  tmp=$(mktemp -d "$work/check-$test.XXXXXX")
  PATH="$root/usr/bin:$PATH" AUTOPKGTEST_TMP="$tmp" bash "$top/debian/tests/$test" ||
    { echo "the autopkgtest check $test failed" >&2; exit 1; }
done
echo "Made $deb and the source package $out/${package}_$version.dsc"
