#!/usr/bin/env bash
# Checks where the window first appears under a real window manager
# (openbox) on a private X server, title bar included: on a 1024 x 768 screen
# the whole frame is centred on the work area; on an 800 x 600 screen, where
# it is too tall, its top edge (the title bar) lies on the screen's top and
# it is centred across, so the menu bar can be reached; the same on a
# 1920 x 1080 screen at QT_SCALE_FACTOR=1.75.
#
#   scripts/desktop-placement.sh [BINARY]
#
# Each check prints ok/FAIL; the last line is "placement: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/checks.sh
. scripts/lib/display.sh
give_up() { check "$1" false; checks_summary placement; exit 1; }
command -v openbox >/dev/null || give_up "openbox is installed (scripts/setup.sh test)"

binary=${1:-build/test/ui/selvora}
private_work placement
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK

# The frame's place as "left top width height" from the window's client
# place and the window manager's frame extents; empty until both are known.
frame_of() {
  local id=$1 x y w h extents l r t b
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -nE 's/.* = ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)$/\1 \2 \3 \4/p')
  [ -n "$extents" ] || return 1
  read -r l r t b <<<"$extents"
  eval "$(xwininfo -id "$id" 2>/dev/null | sed -nE 's/.*Absolute upper-left X: +(-?[0-9]+)/x=\1/p; s/.*Absolute upper-left Y: +(-?[0-9]+)/y=\1/p; s/.*Width: +([0-9]+)/w=\1/p; s/.*Height: +([0-9]+)/h=\1/p')"
  [ -n "${x:-}" ] || return 1
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# One screen: SCREEN (WxH), the frame's expected left and top as awk
# expressions of the screen's size (W, H) and the frame's (w, h), what that
# means, and the scale Qt is given (1 unless said).
placed_on() {
  local screen=$1 want_left=$2 want_top=$3 what=$4 scale=${5:-1} main frame left top width height W H el et
  start_xvfb "$WORK" "${screen}x24" || give_up "Xvfb starts at $screen"
  start_openbox "$WORK" || give_up "openbox takes over the display"
  QT_SCALE_FACTOR=$scale "$binary" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  main=
  wait_until 20 'main=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n1); [ -n "$main" ]' ||
    { cat "$WORK/app.log"; give_up "a window appears on $screen"; }
  W=${screen%x*}
  H=${screen#*x}
  # The program places the window again once the window manager has framed
  # it: the frame is awaited where it belongs, within a bound.
  frame=
  check_place() {
    frame=$(frame_of "$main") || return 1
    read -r left top width height <<<"$frame"
    el=$(awk -v W="$W" -v H="$H" -v w="$width" -v h="$height" "BEGIN { x = $want_left; print int(x) }")
    et=$(awk -v W="$W" -v H="$H" -v w="$width" -v h="$height" "BEGIN { y = $want_top; print int(y) }")
    # Qt keeps a window's place in its own units: at a fractional scale the
    # frame's edge may land a device pixel off the rule's.
    local slack=0
    [ "$scale" = 1 ] || slack=1
    [ $((left - el)) -le "$slack" ] && [ $((el - left)) -le "$slack" ] &&
      [ $((top - et)) -le "$slack" ] && [ $((et - top)) -le "$slack" ]
  }
  wait_until 10 check_place
  check "$screen at scale $scale: $what (frame: ${frame:-unknown}, wanted at ${el:-?}, ${et:-?})" check_place
  kill "$APP_PID" "$WM_PID" "$XVFB_PID" 2>/dev/null
  wait "$APP_PID" "$WM_PID" "$XVFB_PID" 2>/dev/null
}

placed_on 1024x768 '(W - w) / 2' '(H - h) / 2' "the whole frame is centred on the screen"
placed_on 800x600 '(W - w) / 2' '0' "too tall: the title bar at the screen's top, centred across"
placed_on 1920x1080 '(W - w) / 2' '0' "too tall: the title bar at the screen's top, centred across" 1.75
checks_summary placement
