#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that ./run.sh starts the program with a private runtime folder when
# none is set, and leaves one that is set alone. The script runs in a copy of
# the tree whose set-up step does nothing and whose program reports what it
# was given.
set -euo pipefail
source_tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tools" "$work/build/bin"
cp "$source_tree/run.sh" "$work/"
cp "$source_tree/tools/runtimedir.sh" "$work/tools/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/tools/setup.sh"
cat >"$work/build/bin/velmarin" <<'PROGRAM'
#!/usr/bin/env bash
dir=${XDG_RUNTIME_DIR:-}
if [ -n "$dir" ] && [ -d "$dir" ]; then
  echo "$dir $(stat -c '%a %u' "$dir")"
else
  echo "none"
fi
PROGRAM
chmod +x "$work/tools/setup.sh" "$work/build/bin/velmarin"

fail() { echo "FAIL: $*" >&2; exit 1; }

got=$(env -u XDG_RUNTIME_DIR bash "$work/run.sh")
[ "$got" != none ] || fail "no runtime folder when none is set"
read -r dir mode owner <<<"$got"
[ "$mode" = 700 ] || fail "runtime folder $dir has mode $mode, not 700"
[ "$owner" = "$(id -u)" ] || fail "runtime folder $dir belongs to $owner"

mine="$work/mine"
mkdir -m 700 "$mine"
got=$(XDG_RUNTIME_DIR="$mine" bash "$work/run.sh")
[ "${got%% *}" = "$mine" ] || fail "a runtime folder that was set became ${got%% *}"
echo "PASS"
