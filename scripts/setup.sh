#!/usr/bin/env bash
# Installs what building and testing Kelo needs on Debian 12: the distribution's packages and
# the web UI's npm packages (from package-lock.json).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev
  nlohmann-json3-dev libplist-dev libpng-dev libgtest-dev googletest libbenchmark-dev
  libxcb1-dev libx11-dev libxss-dev libxext-dev librsvg2-bin icoutils
  xvfb xauth dbus dbus-daemon dbus-bin libglib2.0-bin trayer tzdata locales
  openbox lxqt-panel xfce4-panel xfwm4 xfconf x11-utils xdotool wmctrl imagemagick
  chromium fonts-dejavu-core
  xfce4-power-manager light-locker lxqt-powermanagement xscreensaver
  mate-session-manager mate-power-manager mate-screensaver powerdevil upower
  python3-dbus python3-gi python3-xlib
  qt6-wayland libwayland-dev libwayland-bin wayland-protocols sway swayidle waybar xwayland wtype
  lintian appstream
)
# fonts-dejavu-core: the sans-serif the pages render with, so the page screenshots match.
# lintian, appstream: scripts/package.sh checks the package as Debian and software centres do.
# imagemagick: the whole-program tests read the screen as a person's screenshot tool does.
# The power managers and screen savers (and python3-* for the fake logind and the X watcher): the
# real desktops Kelo must keep awake (tests/real-desktop/).
# qt6-wayland: Kelo on Wayland. libwayland-dev, libwayland-bin (wayland-scanner), wayland-protocols:
# the idle inhibitor's protocol code is generated at build time. sway, swayidle, waybar, xwayland:
# the Wayland desktop Kelo is tested on (tests/real-desktop/); wtype types Escape there.
# The tests run Kelo in these real locales: English, and two that write a decimal comma.
locales=(en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
# Node.js may come from elsewhere than Debian (its npm then ships with it).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# `locale -a` spells de_DE.UTF-8 as de_DE.utf8.
generated="$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]')"
absent=()
for name in "${locales[@]}"; do
  spelled="$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')"
  grep -qxF "$spelled" <<<"$generated" || absent+=("$name")
done
if ((${#absent[@]})); then
  echo "setup: generating the locales ${absent[*]}"
  for name in "${absent[@]}"; do
    line="${name//./\\.} UTF-8"
    # Enables the commented-out line, or adds one when the file has none.
    if grep -qE "^# *$line\$" /etc/locale.gen; then
      $sudo sed -i -E "s/^# *($line)\$/\\1/" /etc/locale.gen
    elif ! grep -qE "^$line\$" /etc/locale.gen 2>/dev/null; then
      echo "$name UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo locale-gen >/dev/null
fi

# package.json's engines names the Node.js the UI build needs; .npmrc makes npm refuse others.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
