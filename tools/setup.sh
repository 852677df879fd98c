#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a job needs, when any is missing, configures
# the build tree and builds what the job uses. Shared by the three README
# commands:
#   tools/setup.sh program   (./run.sh)           the program and its sample book
#   tools/setup.sh tests     (./test.sh)          everything: tests, bench, package
#   tools/setup.sh package   (tools/package.sh)   the packages only: the Debian
#                                                 packages are built by dpkg-buildpackage
# Without a job it does what ./test.sh needs.
set -euo pipefail

# What building the program and running it need (debian/control's
# Build-Depends are these less build-essential and the faces, which only
# running needs, with librsvg2-bin).
program_packages=(
  build-essential cmake pkg-config
  qt6-base-dev libsqlite3-dev mdbtools-dev libxcb1-dev
  # The faces the fixed windows are measured in: Liberation for Arial and
  # Times New Roman, DejaVu Sans for the wizard's dialog face.
  fonts-liberation fonts-dejavu-core fontconfig
)

# What only the tests and the bench use: the benchmark library, the
# generators of the Jet fixtures, a real display with a window manager, the
# desktops the windows are tried under, and the PDF tools that read printed
# output back.
test_packages=(
  libbenchmark-dev
  mdbtools python3
  xvfb openbox
  # The GTK platform theme and the accessibility bus, so that the keys and
  # what a screen reader hears are tried under them too.
  qt6-gtk-platformtheme at-spi2-core dbus
  # A desktop with a larger font (qt6ct), and a Wayland compositor with Qt's
  # Wayland platform, for the windows to be tried under them.
  qt6ct weston qt6-wayland
  poppler-utils
  # Two sync daemons on loopback keep two homes' notes folders the same.
  syncthing
)

# What making the Debian package and checking it need: dpkg-buildpackage and
# debhelper, the icon's rendering, the checkers of the package, its desktop
# entry, its AppStream data and its manual page, and what the autopkgtest
# checks (debian/tests/control) run the window under.
package_packages=(
  dpkg-dev debhelper
  librsvg2-bin
  lintian desktop-file-utils appstream
  groff-base man-db
  xvfb xdotool
)

job=${1:-tests}
case "$job" in
  program)
    packages=("${program_packages[@]}")
    targets=(--target velmarin) ;;
  tests)
    packages=("${program_packages[@]}" "${test_packages[@]}" "${package_packages[@]}")
    targets=() ;;
  package)
    packages=("${program_packages[@]}" "${package_packages[@]}")
    targets=() ;;
  *)
    echo "usage: tools/setup.sh program|tests|package" >&2
    exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing and sudo is not available: ${missing[*]}" >&2
      echo "Install them as root, then run this script again." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

[ "$job" = package ] && exit 0
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" --parallel "$(nproc)" "${targets[@]}"
