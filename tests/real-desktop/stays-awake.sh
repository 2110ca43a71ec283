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
# Outcomes are read from outside: Suspend calls the fake logind carried out, the X server's
# saver, xscreensaver's own BLANK/LOCK, light-locker's lock, mate-screensaver's state.
# Prints one line per check; exits 0 when all pass. Logs stay in the work folder (last line).
# Environment: KELO_BIN (default build/ci/host/kelo), MARGIN (default 30 s).
set -u
here=$(cd "$(dirname "$0")" && pwd)
kind=${1:?usage: stays-awake.sh xfce|lxqt|xscreensaver|mate|kde}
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
  esac 2>/dev/null | wc -l
}

QT_QPA_PLATFORM=xcb "$kelo" >"$W/kelo.log" 2>&1 &
pids+=($!)
for _ in $(seq 60); do "$kelo" status >/dev/null 2>&1 && break; sleep 1; done

failed=0
say() { echo "stays-awake $kind: $*"; }
fail() { say "FAIL $*"; failed=1; }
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

# Held, the display kept on: nothing happens.
kelo_run start --display || exit 1
t=$(date +%s)
status held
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
say "took $(( $(date +%s) - began )) s, logs in $W"
exit $failed
