#!/usr/bin/env bash
# desktop-up.sh KIND [WORKDIR]      KIND: xfce | lxqt | xscreensaver | mate | kde | sway
#
# Starts one real desktop's power manager and screen saver with short timeouts, on an X server of
# its own (Xvfb; for sway: headless sway) and on buses of its own:
#   - a private "system" bus with fake-logind.py (records locks and Suspend calls) and upowerd,
#   - a private session bus with the stock configuration (services are activated as usual),
#   - dbus-monitor on both buses, and x-saver-watch.py on the X server.
# Everything lands in WORKDIR (default: a new directory from mktemp; its path is the last line printed):
#   env         source it to reach this desktop (DISPLAY, bus addresses, HOME, XDG_*)
#   pids        what was started, for desktop-down.sh
#   logind.log  fake-logind's record        saver.log  x-saver-watch's record
#   *.log       each program's own output   home/      the settings written here
# Timeouts in seconds, from the environment:
#   BLANK=60     screen saver / blanking / lock (sway: swayidle's one timeout)
#   SUSPEND=120  idle suspend (MATE: counted from the moment the session turns idle)
# XFCE and MATE count whole minutes: values are rounded up.
# Switches: LOGIND=strict (fake logind refuses Suspend while a block lock is held),
#   LIGHTLOCKER=0 (xfce without light-locker), XSCREENSAVER=0 (lxqt without xscreensaver),
#   XSS_HELPER=0 (xscreensaver without its D-Bus helper xscreensaver-systemd),
#   XFCE_DPMS=true (xfce4-power-manager's DPMS setting on; it crashes under Xvfb, see the README).
set -u
here=$(cd "$(dirname "$0")" && pwd)
# The panels' configurations, shared with the whole-program tests of real panels.
panels=$here/../e2e/harness/real-panel
kind=${1:-}
case $kind in
  xfce|lxqt|xscreensaver|mate|kde|sway) ;;
  *) echo "usage: $0 xfce|lxqt|xscreensaver|mate|kde|sway [WORKDIR]" >&2; exit 2 ;;
esac
W=${2:-$(mktemp -d -t "desktop-$kind.XXXXXX")}
mkdir -p "$W" && W=$(cd "$W" && pwd)
BLANK=${BLANK:-60} SUSPEND=${SUSPEND:-120}
PY=/usr/bin/python3   # Debian's python3, which has python3-dbus, python3-gi and python3-xlib

minutes() { echo $(( ($1 + 59) / 60 )); }                                           # round up
hms() { printf '%d:%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)) $(($1 % 60)); }   # xscreensaver's format
addpid() { echo "$1" >>"$W/pids"; }
start() { local log=$1; shift; "$@" >"$W/$log" 2>&1 & addpid $!; }   # start in background, log, record pid
waitfor() {   # waitfor 'shell test' [tenths of a second]
  for _ in $(seq "${2:-100}"); do eval "$1" && return 0; sleep 0.1; done
  echo "desktop-up: gave up waiting for: $1" >&2; return 1
}
has_name() {  # has_name --system|--session NAME: is NAME owned on that bus?
  dbus-send "$1" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$2" \
    2>/dev/null | grep -q true
}
panel_xml() { # the XFCE panel (a StatusNotifier tray) from the folder above, if it is there
  local dir="$HOME/.config/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$dir" && cp "$panels/xfce4-panel.xml" "$dir/" 2>/dev/null
}

mkdir -p "$W/home" "$W/run" "$W/shots" && chmod 700 "$W/run" && : >"$W/pids"
# A clean environment: settings go to WORKDIR/home, sockets to WORKDIR/run.
export HOME="$W/home" XDG_RUNTIME_DIR="$W/run" XDG_SESSION_TYPE=x11
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_SESSION_ID XDG_SESSION_PATH SESSION_MANAGER \
      DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
[ "$kind" = sway ] && export XDG_SESSION_TYPE=wayland

# The X server (not for sway, which brings XWayland). Xvfb picks a free display number and
# writes it to fd 3 once it is ready.
if [ "$kind" != sway ]; then
  Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$W/display" >"$W/xvfb.log" 2>&1 &
  addpid $!
  waitfor '[ -s "$W/display" ]' || exit 1
  export DISPLAY=":$(head -1 "$W/display")"
fi

# The private system bus: anyone may own any name and listen to everything (dbus-monitor).
cat >"$W/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:tmpdir=$W</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
for bus in system session; do
  if [ $bus = system ]; then conf=(--config-file="$W/system-bus.conf"); else conf=(--session); fi
  dbus-daemon "${conf[@]}" --fork --print-address=3 --print-pid=4 3>"$W/$bus-bus.address" 4>"$W/$bus-bus.pid" || exit 1
  addpid "$(cat "$W/$bus-bus.pid")"
done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$W/system-bus.address")
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$W/session-bus.address")

# The fake logind (with LightDM's lock interface for light-locker), then the bus monitors.
logind_opts=(--state "$W/logind.json")
[ "${LOGIND:-}" = strict ] && logind_opts+=(--strict)
[ "$kind" = xfce ] && logind_opts+=(--lightdm)
start fake-logind.out "$PY" "$here/fake-logind.py" "$W/logind.log" "${logind_opts[@]}"
waitfor 'grep -q ready "$W/logind.log" 2>/dev/null' || exit 1
start monitor-system.log dbus-monitor --address "$DBUS_SYSTEM_BUS_ADDRESS"
start monitor-session.log dbus-monitor --session

# The real upowerd: nothing activates it on the private bus. With no battery it reports AC power.
case $kind in xfce|lxqt|mate|kde)
  start upowerd.log /usr/libexec/upowerd -v
  waitfor 'has_name --system org.freedesktop.UPower' ;;
esac

# xscreensaver, blanking (no animations) after BLANK seconds; used by lxqt and xscreensaver.
start_xscreensaver() {
  cat >"$HOME/.xscreensaver" <<EOF
timeout:	$(hms "$BLANK")
cycle:		0:10:00
lock:		True
lockTimeout:	0:00:00
dpmsEnabled:	True
dpmsStandby:	$(hms $((BLANK * 2)))
dpmsSuspend:	$(hms $((BLANK * 2)))
dpmsOff:	$(hms $((BLANK * 3)))
mode:		blank
splash:		False
EOF
  if [ "${XSS_HELPER:-1}" = 0 ]; then
    # Without the D-Bus helper: in a mount namespace of its own, /bin/false stands in for it.
    local helper ns=(unshare -m)
    helper=$(ls /usr/libexec/xscreensaver/xscreensaver-systemd /usr/lib/xscreensaver/xscreensaver-systemd 2>/dev/null | head -1)
    [ "$(id -u)" = 0 ] || ns=(unshare -r -m)
    start xscreensaver.log "${ns[@]}" sh -c "mount --bind /bin/false '$helper' && exec xscreensaver --no-splash --verbose"
  else
    start xscreensaver.log xscreensaver --no-splash --verbose
  fi
  waitfor 'xscreensaver-command -time >/dev/null 2>&1'
  # BLANK / UNBLANK / LOCK lines, each after the epoch second it was seen at.
  start xscreensaver-watch.log sh -c 'xscreensaver-command -watch | while read -r l; do echo "$(date +%s) $l"; done'
}

case $kind in
xfce)
  export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce
  panel_xml
  # xfce4-power-manager's settings (xfconf; minutes). xfconfd is activated on the session bus.
  xfpm() { xfconf-query -c xfce4-power-manager -p "/xfce4-power-manager/$1" -n -t "$2" -s "$3"; }
  xfpm blank-on-ac int "$(minutes "$BLANK")"            # becomes the X server's saver timeout
  # Xvfb has no DPMS, and xfce4-power-manager 4.18 with DPMS on crashes there when inhibitions end.
  xfpm dpms-enabled bool "${XFCE_DPMS:-false}"
  xfpm dpms-on-ac-sleep uint $(( $(minutes "$BLANK") + 1 ))
  xfpm dpms-on-ac-off uint $(( $(minutes "$BLANK") + 2 ))
  xfpm inactivity-on-ac uint "$(minutes "$SUSPEND")"    # idle suspend
  xfpm inactivity-sleep-mode-on-ac uint 1               # 1 = suspend
  xfpm lock-screen-suspend-hibernate bool true
  start wm.log xfwm4 --compositor=off; sleep 1
  start panel.log xfce4-panel; sleep 2
  start xfce4-power-manager.log env XFPM_DEBUG=1 xfce4-power-manager --no-daemon --debug
  if [ "${LIGHTLOCKER:-1}" = 1 ]; then
    # light-locker locks through the display manager; fake-logind.py --lightdm stands in for LightDM.
    export XDG_SESSION_PATH=/org/freedesktop/DisplayManager/Session0
    start light-locker.log light-locker --debug
  fi
  sleep 3 ;;
lxqt)
  export XDG_CURRENT_DESKTOP=LXQt XDG_SESSION_DESKTOP=lxqt XDG_CONFIG_DIRS=/etc/xdg:/usr/share
  mkdir -p "$HOME/.config/lxqt"
  cp "$panels/lxqt-panel.conf" "$HOME/.config/lxqt/panel.conf" 2>/dev/null
  # Idle action 4 = suspend, after SUSPEND seconds; runCheckLevel=1 skips the first-run check.
  cat >"$HOME/.config/lxqt/lxqt-powermanagement.conf" <<EOF
[General]
__userfile__=true
enableIdlenessWatcher=true
idlenessACAction=4
idlenessBatteryAction=4
idlenessTimeSecs=$SUSPEND
enableBatteryWatcher=false
enableLidWatcher=false
runCheckLevel=1
EOF
  start wm.log openbox; sleep 1
  start panel.log lxqt-panel; sleep 2
  [ "${XSCREENSAVER:-1}" = 1 ] && start_xscreensaver
  start lxqt-powermanagement.log env QT_LOGGING_RULES='*.debug=true;qt.*.debug=false' lxqt-powermanagement
  sleep 3 ;;
xscreensaver)
  start wm.log openbox; sleep 1
  start panel.log trayer --edge top --align right --widthtype request --height 24 --transparent false --tint 0x333333
  start_xscreensaver ;;
mate)
  export XDG_CURRENT_DESKTOP=MATE XDG_SESSION_DESKTOP=mate DESKTOP_SESSION=mate
  # Settings go to dconf (activated on the session bus, stored under WORKDIR/home).
  g() { gsettings set "$@" || echo "desktop-up: gsettings set $* failed" >&2; }
  g org.mate.session required-components-list "['windowmanager']"   # no mate-panel, no caja
  g org.mate.session.required-components windowmanager "'openbox'"
  g org.mate.session idle-delay "$(minutes "$BLANK")"    # minutes until the session counts as idle
  g org.mate.screensaver idle-activation-enabled true    # the screen saver starts then
  g org.mate.screensaver lock-enabled true
  g org.mate.screensaver lock-delay 0
  g org.mate.power-manager sleep-display-ac $((BLANK + 30))
  g org.mate.power-manager sleep-computer-ac "$SUSPEND"  # seconds after the session turned idle
  g org.mate.power-manager action-sleep-type-ac "'suspend'"
  g org.mate.power-manager lock-suspend true
  g org.mate.power-manager lock-use-screensaver true
  # mate-session (org.gnome.SessionManager) starts its own autostart folder: power manager, screen saver, tray.
  mkdir -p "$W/autostart" && panel_xml
  cp /etc/xdg/autostart/mate-power-manager.desktop /etc/xdg/autostart/mate-screensaver.desktop "$W/autostart/"
  printf '[Desktop Entry]\nType=Application\nName=Panel\nExec=xfce4-panel\n' >"$W/autostart/panel.desktop"
  start mate-session.log mate-session --autostart="$W/autostart" --debug
  waitfor 'has_name --session org.mate.PowerManager && has_name --session org.mate.ScreenSaver' 300
  sleep 2 ;;
kde)
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  panel_xml
  # powerdevil's AC profile. Dim: ms, screen off: s, suspend: ms. Xvfb has no backlight and no DPMS,
  # so only the suspend can happen there.
  mkdir -p "$HOME/.config"
  cat >"$HOME/.config/powermanagementprofilesrc" <<EOF
[AC]
icon=battery-charging

[AC][DimDisplay]
idleTime=$((BLANK * 1000))

[AC][DPMSControl]
idleTime=$((BLANK * 2))
lockBeforeTurnOff=0

[AC][HandleButtonEvents]
lidAction=1
powerButtonAction=16
triggerLidActionWhenExternalMonitorPresent=false

[AC][SuspendSession]
idleTime=$((SUSPEND * 1000))
suspendThenHibernate=false
suspendType=1
EOF
  start wm.log openbox; sleep 1
  start panel.log xfce4-panel; sleep 2
  start powerdevil.log env QT_LOGGING_RULES=org.kde.powerdevil.debug=true \
    "$(ls /usr/lib/*/libexec/org_kde_powerdevil | head -1)"
  waitfor 'has_name --session org.freedesktop.PowerManagement.Inhibit' 300 ;;
sway)
  export XDG_CURRENT_DESKTOP=sway XDG_SESSION_DESKTOP=sway
  mkdir -p "$HOME/.config/sway" "$HOME/.config/waybar"
  cat >"$HOME/.config/waybar/config" <<EOF
{ "layer": "top", "position": "top", "height": 26, "modules-left": ["sway/workspaces"],
  "modules-right": ["tray", "clock"], "tray": { "icon-size": 18, "spacing": 8 } }
EOF
  cat >"$HOME/.config/sway/config" <<EOF
output HEADLESS-1 resolution 1440x900 position 0,0
xwayland force
bar {
  swaybar_command waybar
}
EOF
  # sway will not run as root: as root, run it in a user namespace in which it is uid 1000.
  ns=(); [ "$(id -u)" = 0 ] && ns=(unshare --user --map-user=1000 --map-group=1000)
  start sway.log env WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${ns[@]}" sway -V -c "$HOME/.config/sway/config"
  waitfor 'ls "$XDG_RUNTIME_DIR"/wayland-? "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1' 300 || exit 1
  export WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-? | head -1)")
  export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
  waitfor 'grep -q "Starting Xwayland on :" "$W/sway.log"' 300 &&
    export DISPLAY=$(grep -o 'Starting Xwayland on :[0-9]*' "$W/sway.log" | head -1 | grep -o ':[0-9]*')
  # swayidle with one timeout; each firing and each resume appends a line to swayidle.log.
  # Its idle timer starts when swayidle starts.
  start swayidle.out swayidle -d timeout "$BLANK" "echo \$(date +%s) idle >>'$W/swayidle.log'" \
    resume "echo \$(date +%s) resumed >>'$W/swayidle.log'"
  sleep 3 ;;
esac

# The X server's saver state and full-screen windows (XWayland has no MIT-SCREEN-SAVER: not for sway).
[ "$kind" != sway ] && start saver-watch.out "$PY" "$here/x-saver-watch.py" "$W/saver.log" "$W/shots"

# The env file: set what this desktop uses, unset what would lead elsewhere.
for v in HOME XDG_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS \
         XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_CONFIG_DIRS XDG_SESSION_PATH \
         KDE_FULL_SESSION KDE_SESSION_VERSION; do
  if [ -n "${!v+x}" ]; then printf 'export %s=%q\n' "$v" "${!v}"; else echo "unset $v"; fi
done >"$W/env"
echo "unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_SESSION_ID SESSION_MANAGER" >>"$W/env"
printf 'DESKTOP_DIR=%q\n' "$W" >>"$W/env"
echo "desktop-up: $kind running (DISPLAY=${DISPLAY:-none} WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-none}), BLANK=$BLANK SUSPEND=$SUSPEND"
echo "$W"
