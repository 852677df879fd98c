#!/usr/bin/env bash
# Runs a test program on a virtual X display, as part of a desktop:
#   underdesktop.sh gtk PROGRAM [ARGUMENTS...]
#     under the GTK platform theme, which opens a display as it starts; the
#     test's windows stay on the offscreen platform;
#   underdesktop.sh screenreader PROGRAM [ARGUMENTS...]
#     on the X platform with a session bus and the accessibility bus, as
#     when a screen reader listens, so that accessibility events go out.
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
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 200); do
  [ -s "$folder/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$folder/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$folder/display")"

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
*)
  echo "underdesktop.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
