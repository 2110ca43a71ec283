#!/usr/bin/env bash
# stays-awake.sh KIND: whether one real desktop (see desktop-up.sh) stays awake while Kelo holds,
# and acts on time again once Kelo lets go.
#
# Starts the desktop with short idle timeouts and the resident Kelo on it; then, untouched (no
# input):
#   held:    `kelo start --display`: none of the desktop's idle actions happens within the
#            longest timeout + MARGIN;
#   stopped: `kelo stop`: each action happens within its timeout + MARGIN (which also shows that
#            this set-up sees it).
#   media (xscreensaver alone): with "While media plays" on, a media player on the session bus
#            that plays: nothing happens; paused: each action within its timeout + the 5 s grace
#            + MARGIN.
# While held, before the wait: "What keeps this computer awake" (read through the test build's
# debug hook) names Kelo's run once and another program's lock taken with systemd-inhibit (the
# fake logind's ListInhibitors), on MATE one taken from the real session manager and on KDE one
# taken from powerdevil.
# Outcomes are read from outside: Suspend calls the fake logind carried out, the X server's
# saver, xscreensaver's own BLANK/LOCK, light-locker's lock, mate-screensaver's state, swayidle's
# own timeout. On sway, first: the icon is in waybar's tray, and the popover and the left-click
# menu open floating by the bar's tray end (read from sway's tree).
# Prints one line per check; exits 0 when all pass. Logs stay in the work folder (last line).
# Environment: KELO_BIN (default build/ci/host/kelo), MARGIN (default 30 s).
set -u
here=$(cd "$(dirname "$0")" && pwd)
kind=${1:?usage: stays-awake.sh xfce|lxqt|xscreensaver|mate|kde|sway}
kelo=$(realpath "${KELO_BIN:-$here/../../build/ci/host/kelo}")
MARGIN=${MARGIN:-30}

# Timeouts as short as each component allows, and what the desktop does when they run out:
# "NAME SECONDS" per action, seconds counted from the last activity or the end of a hold.
case $kind in
  xfce)         export BLANK=60 SUSPEND=120; display=("x-saver 60" "lock 66"); system=("suspend 120") ;;
  lxqt)         export BLANK=60 SUSPEND=120; display=("xscreensaver 60"); system=("suspend 120") ;;
  # xscreensaver alone, without its D-Bus helper.
  xscreensaver) export BLANK=60 XSS_HELPER=0; display=("xscreensaver 60"); system=() ;;
  # MATE counts the suspend from the moment the session turned idle (a whole minute).
  mate)         export BLANK=60 SUSPEND=60; display=("mate-saver 60"); system=("suspend 120") ;;
  kde)          export BLANK=60 SUSPEND=60; display=(); system=("suspend 60") ;;
  # swayidle's shortest timeout that worked; it honours logind idle locks and idle inhibitors.
  sway)         export BLANK=20; display=("swayidle 20"); system=() ;;
  *) echo "stays-awake: unknown desktop $kind" >&2; exit 2 ;;
esac

W=$(mktemp -d -t "desktop-$kind.XXXXXX")
if ! "$here/desktop-up.sh" "$kind" "$W" >"$W/desktop-up.out" 2>&1; then
  echo "stays-awake $kind: FAIL the desktop did not start: $(tail -3 "$W/desktop-up.out")"
  "$here/desktop-down.sh" "$W" >/dev/null
  exit 1
fi
# shellcheck disable=SC1091
source "$W/env"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  "$here/desktop-down.sh" "$W" >/dev/null
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# mate-screensaver tells its state only when asked: ask every 2 s.
if [ "$kind" = mate ]; then
  while sleep 2; do
    echo "$(date +%s) $(mate-screensaver-command -q 2>/dev/null | head -1)"
  done >>"$W/mate-saver.log" &
  pids+=($!)
fi

# How many times ACTION happened after the epoch second SINCE.
happened() {
  local action=$1 since=$2
  case $action in
    suspend) awk -v t="$since" '$1 >= t && /Suspend\(/ && /CARRIED OUT/' "$W/logind.log" ;;
    lock) awk -v t="$since" '$1 >= t && /LOCK:/' "$W/logind.log" ;;
    x-saver) awk -v t="$since" '$1 >= t && /saver=On/' "$W/saver.log" ;;
    xscreensaver) awk -v t="$since" '$1 >= t && / (BLANK|LOCK)/' "$W/xscreensaver-watch.log" ;;
    mate-saver) awk -v t="$since" '$1 >= t && / is active/' "$W/mate-saver.log" ;;
    swayidle) awk -v t="$since" '$1 >= t && / idle$/' "$W/swayidle.log" ;;
  esac 2>/dev/null | wc -l
}

# The desktop on which a playing media player is tried too; Kelo starts with the rule on.
media=0
[ "$kind" = xscreensaver ] && media=1
if [ "$media" = 1 ]; then
  mkdir -p "$HOME/.local/share/app.kelo.Kelo"
  echo '{"whileMediaPlays": true}' >"$HOME/.local/share/app.kelo.Kelo/store.json"
fi

platform=xcb
[ "$kind" = sway ] && platform=wayland
QT_QPA_PLATFORM=$platform KELO_DEBUG_HOOKS=1 "$kelo" >"$W/kelo.log" 2>&1 &
pids+=($!)
for _ in $(seq 60); do "$kelo" status >/dev/null 2>&1 && break; sleep 1; done

failed=0
say() { echo "stays-awake $kind: $*"; }
fail() { say "FAIL $*"; failed=1; }

# sway: the windows Kelo shows, as sway lays them out. Prints "x y width height" of the floating
# window titled TITLE (a Python regular expression), then the workspace's and the output's.
sway_window() {
  swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, re, sys
title = re.compile(sys.argv[1])
def rect(n): r = n["rect"]; return "%d %d %d %d" % (r["x"], r["y"], r["width"], r["height"])
def walk(node, output=None, workspace=None):
    if node.get("type") == "output": output = node
    if node.get("type") == "workspace": workspace = node
    for child in node.get("floating_nodes", []):
        if title.search(child.get("name") or ""):
            print(rect(child), rect(workspace), rect(output)); sys.exit(0)
    for child in node.get("nodes", []): walk(child, output, workspace)
walk(json.load(sys.stdin))' "$1"
}
# Whether "x y w h" x3 (window, workspace, output) has the window against the bar (its top at the
# workspace's top) and against the output's right edge, where the tray is.
against_tray() {
  # shellcheck disable=SC2086
  set -- $1
  [ "$2" = "$6" ] && [ $(($1 + $3)) -ge $(($9 + ${11} - 4)) ] && [ $(($1 + $3)) -le $(($9 + ${11})) ]
}
# Waits up to 30 s for the floating window TITLE to lie by the tray (a window is placed a moment
# after it appears; the first popover starts the web engine, slow beside a full test run on two
# cores).
by_the_tray() {
  local what=$1 title=$2 at=""
  for _ in $(seq 150); do
    at=$(sway_window "$title")
    [ -n "$at" ] && against_tray "$at" && break
    sleep 0.2
  done
  if [ -z "$at" ]; then fail "$what: no floating window \"$title\" (tiled or never shown)"; return 1; fi
  # shellcheck disable=SC2086
  set -- $at
  if against_tray "$at"; then say "ok   $what: floating by the bar's tray end ($3x$4 at $1,$2)"
  else fail "$what: floating, but not by the tray: $3x$4 at $1,$2 (workspace at $5,$6, output ${11}x${12})"; fi
}
gone() {  # gone WHAT TITLE: the floating window TITLE closes within 5 s
  for _ in $(seq 25); do [ -z "$(sway_window "$2")" ] && { say "ok   $1"; return 0; }; sleep 0.2; done
  fail "$1: still open"
}
if [ "$kind" = sway ]; then
  watcher=(--session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher
           org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher)
  item=""
  for _ in $(seq 50); do
    item=$(dbus-send "${watcher[@]}" string:RegisteredStatusNotifierItems 2>/dev/null |
           grep -o '"[^"]*/StatusNotifierItem"' | tr -d '"' | head -1)
    [ -n "$item" ] && break; sleep 0.2
  done
  if [ -n "$item" ]; then say "ok   icon: in waybar's tray ($item)"; else fail "icon: waybar's tray has no item"; fi
  # Another start of Kelo shows the About page in the popover; Escape (a virtual keyboard's)
  # closes it, and so does a click beside it.
  "$kelo" >/dev/null 2>&1
  by_the_tray popover '^About Kelo$' && { wtype -k Escape; gone "popover: Escape closes it" '^About Kelo$'; }
  "$kelo" >/dev/null 2>&1
  by_the_tray "popover again" '^About Kelo$' && {
    # A click beside it, on the empty workspace.
    swaymsg -q 'seat seat0 cursor set 300 600' && swaymsg -q 'seat seat0 cursor press button1' &&
      swaymsg -q 'seat seat0 cursor release button1'
    gone "popover: a click beside it closes it" '^About Kelo$'
  }
  # waybar draws its own menu for a left click on an item whose menu is what a click asks for.
  if [ -n "$item" ]; then
    if dbus-send --session --print-reply --dest="${item%%/*}" /StatusNotifierItem \
         org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:ItemIsMenu 2>&1 |
         grep -q 'boolean true'; then say "ok   icon: its menu is what a click asks for (ItemIsMenu)"
    else fail "icon: ItemIsMenu is not true, so waybar sends the left click to Kelo"; fi
  fi
  # A bar that sends the left click on (Activate): Kelo's own menu window.
  if [ -n "$item" ]; then
    dbus-send --session --type=method_call --print-reply --dest="${item%%/*}" /StatusNotifierItem \
      org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null 2>&1
    by_the_tray "left click" '^Kelo menu$' && { wtype -k Escape; gone "left click: Escape closes the menu" '^Kelo menu$'; }
    dbus-send --session --type=method_call --print-reply --dest="${item%%/*}" /StatusNotifierItem \
      org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null 2>&1
    by_the_tray "left click again" '^Kelo menu$' && {
      swaymsg -q 'seat seat0 cursor set 300 600' && swaymsg -q 'seat seat0 cursor press button1' &&
        swaymsg -q 'seat seat0 cursor release button1'
      gone "left click: a click beside the menu closes it" '^Kelo menu$'
    }
  fi
fi
longest() { local m=0 a; for a in "$@"; do set -- $a; [ "$2" -gt "$m" ] && m=$2; done; echo $m; }
kelo_run() {  # kelo_run ARGS...: a kelo command that must succeed; its status goes to the log
  "$kelo" "$@" >"$W/kelo-cli.txt" 2>&1 || { fail "kelo $*: $(cat "$W/kelo-cli.txt")"; return 1; }
}
status() { "$kelo" status 2>&1 | sed "s/^/stays-awake $kind: $1 status: /"; }
# Waits until each of ACTIONS (from `none`/`each` below) has happened since SINCE, or WAIT s.
declare -A when=()
watch_since() {
  local since=$1 wait=$2 a; shift 2
  local actions=("$@")   # `set --` below replaces the arguments
  when=()
  while [ $(( $(date +%s) - since )) -le "$wait" ] && [ ${#when[@]} -lt ${#actions[@]} ]; do
    for a in "${actions[@]}"; do
      set -- $a
      [ -z "${when[$1]:-}" ] && [ "$(happened "$1" "$since")" != 0 ] && when[$1]=$(( $(date +%s) - since ))
    done
    sleep 2
  done
}
none() {  # none PHASE SINCE ACTIONS...: none of them happened
  local phase=$1 since=$2 a; shift 2
  for a in "$@"; do
    set -- $a
    if [ "$(happened "$1" "$since")" = 0 ]; then say "ok   $phase: no $1 for $(( $(date +%s) - since )) s"
    else fail "$phase: $1 happened (after ${when[$1]:-?} s)"; fi
  done
}
each() {  # each PHASE ACTIONS...: each happened within its timeout + MARGIN
  local phase=$1 a; shift
  for a in "$@"; do
    set -- $a
    if [ -n "${when[$1]:-}" ] && [ "${when[$1]}" -le $(($2 + MARGIN)) ]; then
      say "ok   $phase: $1 after ${when[$1]} s (timeout $2 s)"
    else fail "$phase: no $1 within $(($2 + MARGIN)) s"; fi
  done
}
all=("${display[@]}" "${system[@]}")
began=$(date +%s)

# An expression evaluated in Kelo's controller (the test build's debug hook), its JSON value.
controller() {
  dbus-send --session --print-reply=literal --dest=app.kelo.Kelo /app/kelo/Kelo \
    app.kelo.Debug1.Evaluate "string:$1" 2>&1 | sed 's/^ *//'
}
# Other programs hold while Kelo does: each must be in the holders list, Kelo's run once.
holders_check() {
  local holders=() expect=("Backup|Copying files")
  systemd-inhibit --what=sleep --who=Backup --why="Copying files" sleep 600 >/dev/null 2>&1 &
  holders+=($!)
  case $kind in
    mate)
      /usr/bin/python3 -c '
import dbus, time
s = dbus.SessionBus().get_object("org.gnome.SessionManager", "/org/gnome/SessionManager")
s.Inhibit("org.example.Player", dbus.UInt32(0), "Playing a film", dbus.UInt32(8),
          dbus_interface="org.gnome.SessionManager")
time.sleep(600)' >"$W/holder.log" 2>&1 &
      holders+=($!); expect+=("org.example.Player|Playing a film") ;;
    kde)
      /usr/bin/python3 -c '
import dbus, time
p = dbus.SessionBus().get_object("org.freedesktop.PowerManagement",
                                 "/org/freedesktop/PowerManagement/Inhibit")
p.Inhibit("Okular", "Presenting", dbus_interface="org.freedesktop.PowerManagement.Inhibit")
time.sleep(600)' >"$W/holder.log" 2>&1 &
      holders+=($!); expect+=("Okular|Presenting") ;;
  esac
  local report="" missing=() e
  for _ in $(seq 20); do
    controller 'keloServices.holders.refresh()' >/dev/null
    sleep 1
    # One line per holder: "own KIND" for Kelo's, "other WHO|WHY" for the others'.
    report=$(controller '(() => { const r = keloServices.holders.report.value;
      return r && [...r.own.map((h) => "own " + h.kind), ...r.others.map((h) => "other " + h.who + "|" + h.why)]; })()' |
      /usr/bin/python3 -c 'import json, sys; print("\n".join(json.loads(sys.stdin.read()) or []))' 2>&1)
    missing=()
    for e in "${expect[@]}"; do grep -qxF "other $e" <<<"$report" || missing+=("$e"); done
    [ ${#missing[@]} = 0 ] && break
  done
  local h
  for h in "${holders[@]}"; do kill "$h" 2>/dev/null; done
  echo "$report" >"$W/holders.txt"
  if [ ${#missing[@]} != 0 ]; then fail "held: the holders list lacks ${missing[*]} (holders.txt)"
  elif [ "$(grep -c '^own ' <<<"$report")" != 1 ] || ! grep -qx 'own run' <<<"$report"; then
    fail "held: the holders list has not Kelo's run once (holders.txt)"
  elif grep -q 'Kelo - Keep' <<<"$report"; then fail "held: Kelo's inhibitors are listed as another program's (holders.txt)"
  else say "ok   held: the holders list names Kelo's run once and ${expect[*]}"; fi
}

# Held, the display kept on: nothing happens.
if [ "$kind" = sway ]; then
  # The person's window (through XWayland), focused as a new window is.
  xmessage -title "the person's window" "typing here" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do swaymsg -t get_tree | grep -q "the person's window" && break; sleep 0.2; done
fi
kelo_run start --display || exit 1
status held
holders_check
t=$(date +%s)
if [ "$kind" = sway ]; then
  if swaymsg -t get_tree | grep -q '"inhibit_idle": true'; then say "ok   held: sway counts an idle inhibitor"
  else fail "held: sway counts no idle inhibitor"; fi
  # The inhibitor's window took the focus when it appeared; Kelo gave it back.
  focused=$(swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("focused"): print(n.get("type"), n.get("name")); sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))')
  if [ "$focused" = "con the person's window" ]; then say "ok   held: the focus is back on the person's window"
  else fail "held: the focus is on \"$focused\", not on the person's window"; fi
fi
watch_since "$t" $(( $(longest "${all[@]}") + MARGIN )) "${all[@]}"
none held "$t" "${all[@]}"

# Stopped: each action comes on time (some at once: their timeout ran out while held).
t=$(date +%s)
kelo_run stop || exit 1
watch_since "$t" $(( $(longest "${all[@]}") + MARGIN )) "${all[@]}"
# xfce4-power-manager 4.18 sometimes crashes under Xvfb (no DPMS) when inhibitions end, its
# own or anyone's; then nothing of XFCE's can come, which says nothing about Kelo.
xfpm_lock=$(awk '/ inhibit [0-9]+ .*who=xfce4-power-manager/ { print $3; exit }' "$W/logind.log")
if [ -n "$xfpm_lock" ] && grep -q "release $xfpm_lock\$" "$W/logind.log"; then
  say "SKIP stopped: xfce4-power-manager crashed when the inhibitions ended (dmesg; see the README)"
else
  each stopped "${all[@]}"
fi
# A media player that plays keeps the desktop awake by itself; paused, it lets the desktop act.
player=$(realpath -m "$(dirname "$kelo")/../tests/fakes/kelo-fake-player")
if [ "$media" = 1 ] && [ ! -x "$player" ]; then
  say "SKIP media: no test player beside $kelo"
elif [ "$media" = 1 ]; then
  mkfifo "$W/player.in"
  "$player" vlc Playing <"$W/player.in" >"$W/player.log" 2>&1 &
  pids+=($!)
  exec 7>"$W/player.in"
  held_media=0
  for _ in $(seq 30); do
    "$kelo" status 2>/dev/null | grep -q "Kept awake automatically: media playing" && { held_media=1; break; }
    sleep 1
  done
  if [ "$held_media" = 1 ]; then
    t=$(date +%s)
    status media
    watch_since "$t" $(( $(longest "${all[@]}") + MARGIN )) "${all[@]}"
    none "media playing" "$t" "${all[@]}"
    t=$(date +%s)
    echo Paused >&7
    watch_since "$t" $(( $(longest "${all[@]}") + 5 + MARGIN )) "${all[@]}"
    MARGIN=$((MARGIN + 5)) each "media paused" "${all[@]}"
  else
    fail "media playing: kelo status never said it keeps the computer awake for the player"
  fi
  exec 7>&-
fi
say "took $(( $(date +%s) - began )) s, logs in $W"
exit $failed
