#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; a bare or headless session may have none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$top/build/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"
