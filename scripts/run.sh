#!/usr/bin/env bash
# Sets up, builds and starts Kelo. Without a display it brings up a virtual one (Xvfb) with a
# tray host and a session bus, so the program comes up fully.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release --target kelo
kelo="$PWD/build/release/host/kelo"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$kelo"
fi

echo "run: no display found; starting a virtual display (Xvfb) with a tray host (trayer)"
display_number=$(( 90 + RANDOM % 100 ))
Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# Kelo runs as a child, not in place of this shell, so that the display and the tray host end
# with it.
trap 'kill $xvfb_pid ${trayer_pid:-} 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
trayer_pid=$!
echo "run: virtual display $DISPLAY is up; starting Kelo (Ctrl+C ends it)"
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  dbus-run-session -- "$kelo"
else
  "$kelo"
fi
