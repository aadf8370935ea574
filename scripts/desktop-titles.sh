#!/usr/bin/env bash
# Checks the titles a user sees, under a real window manager (openbox) on a
# private X server: the main window's title bar carries no text (both title
# properties, WM_NAME and _NET_WM_NAME, are empty), while a box, reached
# through the menu's access keys, carries the application title to the
# window manager: "selvora", from the program's file name selvora, and ""
# from a copy named .hidden (the name cut at its first dot), where Qt would
# put the file name (how a file name becomes the title is the window
# suite's table).
#
#   scripts/desktop-titles.sh [BINARY]
#
# Each check prints ok/FAIL; the last line is "titles: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh

. scripts/lib/checks.sh

binary=${1:-build/test/ui/selvora}
give_up() { check "$1" false; checks_summary titles; exit 1; }

command -v openbox >/dev/null || give_up "openbox is installed (scripts/setup.sh test)"
private_work titles
start_xvfb "$WORK" 1024x768x24 || give_up "Xvfb starts"
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi

# The German keyboard layout, as the program's users have it: Ü is then on a
# key of its own. On Xvfb's default US map xdotool would bind Ü to a spare
# key for the moment of the press and take it away again, and a program
# that reads the key after that (a loaded machine) sees another key.
setxkbmap -layout de || give_up "the German keyboard layout is set (setxkbmap, x11-xkb-utils)"

start_openbox "$WORK" || give_up "openbox takes over the display"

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

# One run of the program file $1: its main window's title properties, and
# the title of the copyright box, which must be $2 (quoted as xprop shows it).
titles_of() {
  local program=$1 expected=$2 name
  name=$(basename "$program")
  "$program" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null; }
  main=
  wait_until 20 'main=$(windows | head -n1); [ -n "$main" ]' || { cat "$WORK/app.log"; give_up "a window of $name appears"; }

  # Both title properties are written before the window is shown; the window
  # manager may take a moment to hand the window over, so they are awaited.
  # The bounds of these waits are generous: they cost time only when the
  # program fails, and a loaded machine may take seconds.
  wait_until 20 '[ "$(property "$main" WM_NAME)" != "(none)" ] && [ "$(property "$main" _NET_WM_NAME)" != "(none)" ]'
  wm_name=$(property "$main" WM_NAME)
  net_wm_name=$(property "$main" _NET_WM_NAME)
  check "$name: the main window's WM_NAME is empty (found: $wm_name)" '[ "$wm_name" = "\"\"" ]'
  check "$name: the main window's _NET_WM_NAME is empty (found: $net_wm_name)" '[ "$net_wm_name" = "\"\"" ]'

  # Über > Copyright, with the menu's access keys (Alt and the ü key of the
  # German layout), once the window has the keyboard focus (a key sent while
  # the window manager is still handing the focus over is lost) and, for the
  # second key, once the menu is open.
  xdotool windowactivate --sync "$main" 2>/dev/null
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ]; }
  wait_until 20 focused || echo "note: the window manager did not give the window the focus"
  xdotool key --window "$main" alt+udiaeresis
  menu=
  wait_until 20 'menu=$(windows | grep -vx "$main" | head -n1); [ -n "$menu" ]' ||
    echo "note: no menu came up on alt+Ü"
  xdotool key c
  box=
  wait_until 20 'box=$(windows | grep -vx "$main" | grep -vx "${menu:-none}" | head -n1); [ -n "$box" ]' ||
    echo "note: no box came up on c"
  box_title=$( [ -n "$box" ] && property "$box" _NET_WM_NAME || echo "(no box)")
  [ -n "$box" ] && [ "$box_title" = "(none)" ] &&
    wait_until 20 '[ "$(property "$box" _NET_WM_NAME)" != "(none)" ]' && box_title=$(property "$box" _NET_WM_NAME)
  # Qt writes the file name first and the program empties it right after:
  # an empty title is awaited too.
  [ -n "$box" ] && [ "$box_title" != "$expected" ] &&
    wait_until 5 '[ "$(property "$box" _NET_WM_NAME)" = "$expected" ]' && box_title=$(property "$box" _NET_WM_NAME)
  check "$name: the copyright box is titled $expected (found: $box_title)" '[ "$box_title" = "$expected" ]'
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
}

titles_of "$binary" '"selvora"'
# A copy named with a leading dot: the application title is empty.
cp "$binary" "$WORK/.hidden"
titles_of "$WORK/.hidden" '""'

checks_summary titles
