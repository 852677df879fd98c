#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program (and nothing else) and opens it on the sample book.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/tools/setup.sh" program
. "$top/tools/runtimedir.sh"
# The program looks for its book under <program folder>/../share, which the
# build tree provides; start it from the build folder so nothing else is used.
cd "$top/build"
exec "$top/build/bin/velmarin"
