#!/usr/bin/env bash
# Builds everything and runs every test, headless.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" tests
export QT_QPA_PLATFORM=offscreen
. "$top/tools/runtimedir.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"
