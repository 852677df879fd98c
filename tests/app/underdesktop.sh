#!/usr/bin/env bash
# Runs a test program on a virtual X display, as part of a desktop:
#   underdesktop.sh gtk PROGRAM [ARGUMENTS...]
#     under the GTK platform theme, which opens a display as it starts; the
#     test's windows stay on the offscreen platform;
#   underdesktop.sh screenreader PROGRAM [ARGUMENTS...]
#     on the X platform with a session bus and the accessibility bus, as
#     when a screen reader listens, so that accessibility events go out;
#   underdesktop.sh display
#     prints the display's number and keeps the display until SIGTERM, or
#     until its input closes, for a test that starts and ends displays.
# What is missing for a run (Xvfb, the buses) skips it with a message.
set -u
mode=$1
shift
skip() {
  echo "SKIP: $1; tools/setup.sh installs it."
  exit 0
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
launcher=/usr/libexec/at-spi-bus-launcher
if [ "$mode" = screenreader ]; then
  command -v dbus-run-session >/dev/null || skip "dbus-run-session (package dbus) is not installed"
  [ -x "$launcher" ] || skip "the accessibility bus (package at-spi2-core) is not installed"
fi

folder=$(mktemp -d)
xvfb=
claim=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$folder" $claim' EXIT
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
  Xvfb ":$number" -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 \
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
display)
  echo "$number"
  read -r _
  ;;
*)
  echo "underdesktop.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
