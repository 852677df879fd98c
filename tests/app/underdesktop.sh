#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a virtual X display, as part of a desktop:
#   underdesktop.sh gtk PROGRAM [ARGUMENTS...]
#     under the GTK platform theme, which opens a display as it starts; the
#     test's windows stay on the offscreen platform;
#   underdesktop.sh screenreader PROGRAM [ARGUMENTS...]
#     on the X platform with a session bus and the accessibility bus, as
#     when a screen reader listens, so that accessibility events go out;
#   underdesktop.sh largefont PROGRAM [ARGUMENTS...]
#     on the X platform under a window manager (openbox), with qt6ct
#     giving the desktop a 16-point font, on a 1280 x 1024 screen;
#   underdesktop.sh wayland PROGRAM [ARGUMENTS...]
#     as a native Wayland client of a headless compositor (weston) with
#     its panel, on a 1280 x 1024 screen, without any X display;
#   underdesktop.sh display
#     prints the display's number and keeps the display until SIGTERM, or
#     until its input closes, for a test that starts and ends displays.
# What is missing for a run (Xvfb, the buses, the compositor) skips it with a
# message.
set -u
mode=$1
shift
skip() {
  echo "SKIP: $1; tools/setup.sh installs it."
  exit 0
}
plugins=$(pkg-config --variable=libdir Qt6Core 2>/dev/null || echo /usr/lib/x86_64-linux-gnu)/qt6/plugins
launcher=/usr/libexec/at-spi-bus-launcher
case "$mode" in
screenreader)
  command -v dbus-run-session >/dev/null || skip "dbus-run-session (package dbus) is not installed"
  [ -x "$launcher" ] || skip "the accessibility bus (package at-spi2-core) is not installed"
  ;;
largefont)
  command -v openbox >/dev/null || skip "openbox is not installed"
  [ -e "$plugins/platformthemes/libqt6ct.so" ] || skip "qt6ct is not installed"
  ;;
wayland)
  command -v weston >/dev/null || skip "weston is not installed"
  [ -e "$plugins/platforms/libqwayland-generic.so" ] ||
    skip "Qt's Wayland platform (package qt6-wayland) is not installed"
  ;;
esac
[ "$mode" = wayland ] || command -v Xvfb >/dev/null || skip "Xvfb is not installed"

folder=$(mktemp -d)
xvfb=
helper=
claim=
trap '[ -n "$helper" ] && kill "$helper" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null;
  wait 2>/dev/null; rm -rf "$folder" $claim' EXIT

# Waits until a file is there, while the process that makes it runs.
await() {
  for _ in $(seq 200); do
    [ -e "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

if [ "$mode" = wayland ]; then
  runtime="$folder/runtime"
  mkdir -m 700 "$runtime"
  socket="velmarin-$$"
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman \
    --socket="$socket" --width=1280 --height=1024 --idle-time=0 >"$folder/weston.log" 2>&1 &
  helper=$!
  if ! await "$runtime/$socket" "$helper"; then
    echo "weston did not start:" >&2
    cat "$folder/weston.log" >&2
    exit 1
  fi
  # The headless compositor has no seat, and Qt's own Wayland input method
  # fails without one as a text box draws its cursor: the compose input
  # method stands in, as on a desktop that sets one. The windows draw into
  # shared memory; the compositor has no graphics device, so Qt's EGL
  # buffer plugin, whose driver start-up is all it would do here, stays out.
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
    QT_IM_MODULE=compose QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none "$@"
  exit
fi
screen=1024x768x24
[ "$mode" = largefont ] && screen=1280x1024x24
# A display number no X server holds on this machine: no lock file, and no
# socket of that number, the abstract ones included (a chroot shares those
# with the machine around it, so a lock file alone would not tell).
in_use() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q "/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
number=$((100 + RANDOM % 800))
for _ in $(seq 50); do
  number=$((number + 1))
  in_use "$number" && continue
  # Claimed first, so that two runs started together never race one server
  # against the other for one number (the loser removes the winner's lock).
  mkdir "/tmp/.velmarin-X$number" 2>/dev/null || continue
  claim="/tmp/.velmarin-X$number"
  # It writes its number to the -displayfd file once it takes connections.
  : >"$folder/ready"
  Xvfb ":$number" -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" \
    3>"$folder/ready" 2>"$folder/xvfb.log" &
  xvfb=$!
  for _ in $(seq 200); do
    [ -s "$folder/ready" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$folder/ready" ] && kill -0 "$xvfb" 2>/dev/null && break
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=
  rmdir "$claim"
  claim=
done
if [ -z "$xvfb" ]; then
  echo "Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

case "$mode" in
gtk)
  QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita "$@"
  ;;
screenreader)
  runtime="$folder/runtime"
  mkdir -m 700 "$runtime"
  # The bus launcher runs for the session; the test connects to it.
  XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    dbus-run-session -- bash -c '"$0" --launch-immediately & exec "$@"' "$launcher" "$@" \
    2> >(grep -v "Failed to set fd limit" >&2)
  ;;
largefont)
  # The window manager tells when it runs; the theme reads its font from
  # a configuration of the run's own.
  openbox --sm-disable --startup "touch $folder/managing" >"$folder/openbox.log" 2>&1 &
  helper=$!
  if ! await "$folder/managing" "$helper"; then
    echo "openbox did not start:" >&2
    cat "$folder/openbox.log" >&2
    exit 1
  fi
  mkdir -p "$folder/config/qt6ct"
  cat >"$folder/config/qt6ct/qt6ct.conf" <<'CONF'
[Fonts]
general="DejaVu Sans,16,-1,5,50,0,0,0,0,0"
fixed="DejaVu Sans Mono,16,-1,5,50,0,0,0,0,0"
CONF
  XDG_CONFIG_HOME="$folder/config" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=qt6ct "$@"
  ;;
display)
  echo "$number"
  read -r _
  ;;
*)
  echo "underdesktop.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
