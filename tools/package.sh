#!/usr/bin/env bash
# Builds the program and what it installs, makes the Debian package
# build/velmarin_<version>_<arch>.deb from that installation, and runs
# lintian on it. The packager is named by DEBFULLNAME and DEBEMAIL, as for
# Debian's own tools.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" package
cd "$top/build"
rm -f velmarin_*.deb
cpack --config CPackConfig.cmake
deb=$(ls velmarin_*.deb)
lintian --fail-on error --info "$deb"
echo "Made $top/build/$deb"
