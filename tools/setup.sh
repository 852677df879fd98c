#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing, and
# configures the build tree. Shared by run.sh and test.sh.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libsqlite3-dev libbenchmark-dev libxcb1-dev
  mdbtools-dev mdbtools python3
  fonts-liberation fontconfig
  xvfb openbox
  poppler-utils
)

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

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" --parallel "$(nproc)"
