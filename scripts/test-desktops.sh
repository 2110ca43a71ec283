#!/usr/bin/env bash
# Whether Kelo keeps real desktops awake: tests/real-desktop/stays-awake.sh for each desktop,
# all side by side (each on an X server and buses of its own). Each desktop's report goes to
# OUT/KIND.txt and is printed whole when all have ended. Needs a built Kelo (KELO_BIN, default
# build/ci/host/kelo). Exits 1 when any desktop failed.
#   scripts/test-desktops.sh [OUT] [KIND...]     KIND: xfce lxqt xscreensaver mate kde sway
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/real-desktop}
shift $(($# > 0 ? 1 : 0))
kinds=("$@")
[ ${#kinds[@]} = 0 ] && kinds=(xfce lxqt xscreensaver mate kde sway)
mkdir -p "$out"
declare -A pid=()
for kind in "${kinds[@]}"; do
  tests/real-desktop/stays-awake.sh "$kind" >"$out/$kind.txt" 2>&1 &
  pid[$kind]=$!
done
# Ended early: each desktop ends its Kelo and its programs.
trap 'kill -TERM "${pid[@]}" 2>/dev/null; wait; exit 143' TERM INT
failed=()
for kind in "${kinds[@]}"; do
  wait "${pid[$kind]}" || failed+=("$kind")
  cat "$out/$kind.txt"
done
if ((${#failed[@]})); then
  echo "real desktops: FAILED on ${failed[*]}"
  exit 1
fi
echo "real desktops: all stayed awake while held and acted on time after the stop"
for kind in "${kinds[@]}"; do grep -h "SKIP" "$out/$kind.txt"; done | sed 's/^/  but: /' || true
