#!/usr/bin/env bash
# The outside run of the Windows executable under Wine on a private X server
# (Xvfb), driven with xdotool as a person would (tests/outside/drive.py's
# scenario over its Wine adapter), in a fresh Wine prefix with Wine's fonts
# and, where the machine has it, the German locale:
#   96 dpi   a whole forecast; it is read back from the prefix's registry
#            (`reg query HKLM\SOFTWARE\DERIVIDIDE`) and compared with the
#            digits the window shows; then this month and the forecast's
#            month are picked again: placeholders with the button enabled,
#            then the same digits with the button disabled;
#   144 dpi  a second run (Wine's LogPixels 144): the window and fonts scaled,
#            the same name and month filled in bring back the stored digits.
#   views    a forecast planted with `reg add ... /reg:32` (the registry's
#            32-bit view, where the program keeps its key) is recalled by a
#            month pick, while another one planted under the same name in
#            the 64-bit view is neither shown nor changed.
# Screenshots with the forecast shown: windows-screenshot.png (96 dpi) and
# windows-screenshot@1.5x.png (144 dpi).
#
#   scripts/test-windows-desktop.sh [EXE]
#
# EXE defaults to what scripts/build-windows.sh builds. The screenshots land
# in $SELVORA_SHOTS (default build/windows-desktop; SELVORA_SHOTS=docs remakes
# the README's). Ends with "windows-desktop: N passed, N failed"; exits
# non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/wine.sh
. scripts/lib/checks.sh

leg=windows-desktop
exe=${1:-}
if [ -z "$exe" ]; then
  exe=$(scripts/build-windows.sh | tail -n1)
  if ! check "scripts/build-windows.sh builds the executable" '[ -f "$exe" ]'; then
    checks_summary "$leg"
    exit 1
  fi
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
shots=${SELVORA_SHOTS:-build/windows-desktop}
mkdir -p "$shots"
logs=${SELVORA_TEST_LOGS:-build/test/test-logs}/windows-desktop
rm -rf "$logs"
mkdir -p "$logs"
reader=$PWD/build/windows-outside/read_window.exe
if ! check "our window reader tests/outside/read_window.cpp builds" wine_build_tool tests/outside/read_window.cpp "$reader"; then
  checks_summary "$leg"
  exit 1
fi
private_work windows-desktop
trap 'wine_stop; end_private_work' EXIT
work=$WORK
if have_german_locale; then export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8; fi

mkdir "$work/prefix"
if ! check "a new Wine prefix" new_wine_prefix "$work/prefix" 96; then
  checks_summary "$leg"
  exit 1
fi

# on_program DPI SCREEN ACTION ARG...: starts the program at DPI on a new X
# server, drives it (tests/outside/drive.py wine ACTION ARG...), then ends the
# program, the prefix's processes and the X server. What the program and
# Wine said is kept in $logs, and the prefix's processes and the X windows at
# the end where a check failed.
on_program() {
  local dpi=$1 screen=$2 status=0
  shift 2
  echo "--- $dpi dpi ---"
  # A session that the commands since the last run started, on the display
  # that is gone now, ends first.
  wine_end_session
  mkdir -p "$work/x-$dpi"
  if ! start_xvfb "$work/x-$dpi" "$screen"; then
    check "Xvfb starts" false
    return 1
  fi
  # Only now, on the new display: the program may join the Wine session this
  # starts, and a session whose desktop came up on a display that is gone
  # gives the program's window no driver (Wine: "no driver could be loaded").
  wine_set_dpi "$dpi"
  WINEDEBUG=$WINE_LOG_CHANNELS "$WINE64" "$exe" >>"$logs/app-$dpi.log" 2>&1 &
  APP_PID=$!
  python3 tests/outside/drive.py wine "$@" --name "$dpi dpi" --dpi "$dpi" --wine "$WINE64" \
    --reader "$reader" --exe "$(basename "$exe")" || status=1
  check "the run at $dpi dpi (tests/outside/drive.py, checks above)" [ "$status" = 0 ]
  [ "$status" = 0 ] || wine_keep_state "$logs/state-$dpi.txt"
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
  wine_stop
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
result() { sed -n "s/^$1=//p" "$work/result" 2>/dev/null; }

# 96 dpi: a whole forecast, then this month and the forecast's month again.
on_program 96 1024x768x24 forecast Anna --result "$work/result" --shot "$shots/windows-screenshot.png"
# 144 dpi, a new run in the same prefix: the same name and month bring back
# the stored forecast, read from the registry by a new process.
on_program 144 1600x1200x24 recalled Anna "$(result DIGITS)" --shot "$shots/windows-screenshot@1.5x.png"
# The registry views: the program reads the 32-bit view only.
key='HKLM\SOFTWARE\DERIVIDIDE'
label=$(python3 -c 'import sys; sys.path.insert(0, "tests/outside"); from design import Design; print(Design().month_label(1))')
planted=876543210012345678
decoy=000000000111111111
"$WINE64" reg add "$key" /v "Bernd$label" /t REG_SZ /d "$planted" /reg:32 /f >/dev/null 2>&1
"$WINE64" reg add "$key" /v "Bernd$label" /t REG_SZ /d "$decoy" /reg:64 /f >/dev/null 2>&1
on_program 96 1024x768x24 recalled Bernd "$planted"
check "the 64-bit view holds only the forecast planted there, unchanged ($(wine_reg_values "$key" /reg:64 | tr '\n' ' '))" \
  '[ "$(wine_reg_values "$key" /reg:64)" = "Bernd$label=$decoy" ]'
echo "screenshots: $shots/windows-screenshot.png, $shots/windows-screenshot@1.5x.png; logs: $logs"
checks_summary "$leg"
