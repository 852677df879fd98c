#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test, headless.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" tests
export QT_QPA_PLATFORM=offscreen
. "$top/tools/runtimedir.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"
