#!/usr/bin/env bash
# Checks the titles a user sees, under a real window manager (openbox) on a
# private X server: the main window's title bar carries no text (both title
# properties, WM_NAME and _NET_WM_NAME, are empty), and a box takes the
# application title from the executable file itself. The program runs as a
# copy named ALLCAPS started with the argv[0] "other"; its copyright box must
# be titled "Allcaps".
#
#   scripts/desktop-titles.sh [BINARY]
#
# Each check prints ok/FAIL; the last line is "titles: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh

binary=${1:-build/test/ui/selvora}
work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-titles-XXXXXX")
xvfb=
wm=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
give_up() { echo "FAIL: $1"; echo "titles: $passed passed, $((failed + 1)) failed"; exit 1; }

command -v openbox >/dev/null || give_up "openbox is not installed (scripts/setup.sh test)"
start_xvfb "$work" 1024x768x24
started=$?
xvfb=$XVFB_PID
[ "$started" -eq 0 ] || give_up "Xvfb did not start"
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager has taken over once it names itself on the root window.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

cp "$binary" "$work/ALLCAPS"
bash -c 'exec -a other "$0"' "$work/ALLCAPS" >"$work/app.log" 2>&1 &
app=$!
windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null; }
main=
for _ in $(seq 100); do
  main=$(windows | head -n1)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { cat "$work/app.log"; give_up "no Selvora window appeared"; }
sleep 0.5

# The value of one text property, "" when empty; "(none)" when not set.
property() {
  local line
  line=$(xprop -id "$1" "$2" 2>/dev/null)
  case "$line" in
    *"not found"* | "") echo "(none)" ;;
    *" = ") echo '""' ;;
    *) echo "${line#* = }" ;;
  esac
}

wm_name=$(property "$main" WM_NAME)
net_wm_name=$(property "$main" _NET_WM_NAME)
check "the main window's WM_NAME is empty (found: $wm_name)" '[ "$wm_name" = "\"\"" ]'
check "the main window's _NET_WM_NAME is empty (found: $net_wm_name)" '[ "$net_wm_name" = "\"\"" ]'

# Über > Copyright, with the menu's access keys. A key that arrives while
# the window manager is still handing the focus over is lost, so the whole
# choice is tried again (after Escape) when no box came.
box=
for _ in 1 2 3; do
  xdotool windowactivate --sync "$main" 2>/dev/null
  sleep 0.3
  xdotool key --window "$main" alt+Udiaeresis
  sleep 0.5
  xdotool key c
  for _ in $(seq 30); do
    box=$(windows | grep -vx "$main" | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] && break
  xdotool key Escape Escape
done
box_title=$( [ -n "$box" ] && property "$box" _NET_WM_NAME || echo "(no box)")
check "the box of a copy named ALLCAPS started as 'other' is titled Allcaps (found: $box_title)" \
  '[ "$box_title" = "\"Allcaps\"" ]'

echo "titles: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
