# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by run.sh and test.sh. Qt wants a private runtime folder, owned by
# the user and closed to others, and warns when XDG_RUNTIME_DIR names none; a
# bare machine, a headless session or su may set none. The folder is kept in
# the build tree, one per user.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$top/build/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
