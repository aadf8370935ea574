#!/usr/bin/env bash
# The outside run of the Windows executable: a whole forecast through
# selvora.exe under Wine on a private X server (Xvfb), driven with xdotool as
# a person would (scripts/lib/windows-forecast.sh), once at 96 and once at 144
# dots per inch, each in a fresh Wine prefix with Wine's fonts and, where the
# machine has it, the German locale. The forecast is read back from the
# prefix's registry (`reg query HKLM\SOFTWARE\DERIVIDIDE`) and compared with
# the digits the window shows; picking the same month again must show the
# same digits with the calculate button disabled. Screenshots after the
# reveal: windows-screenshot.png (96 dpi) and windows-screenshot@1.5x.png
# (144 dpi).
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
. scripts/lib/windows-forecast.sh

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
mkdir -p "$shots" build/windows-outside

WF_EXE=$(basename "$exe")
WF_READER=$PWD/build/windows-outside/read_window.exe
if ! check "our window reader tests/outside/read_window.cpp builds" wine_build_tool tests/outside/read_window.cpp "$WF_READER"; then
  checks_summary "$leg"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-windows-desktop-XXXXXX")
WF_WORK=$work
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  wf_reader_stop
  [ -n "${WINEPREFIX:-}" ] && wine_stop
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# German dates and locale for Wine where the machine has them.
if have_german_locale; then export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8; fi

# One new prefix, copied untouched for the second run: both start fresh.
mkdir "$work/prefix-96"
if ! check "a new Wine prefix" new_wine_prefix "$work/prefix-96" 96; then
  checks_summary "$leg"
  exit 1
fi
wine_stop
cp -a "$work/prefix-96" "$work/prefix-144"

# run DPI SCREEN SHOT: one whole forecast and the recall in a fresh prefix.
run() {
  local dpi=$1 screen=$2 shot=$3
  echo "--- $dpi dpi ---"
  export WINEPREFIX=$work/prefix-$dpi
  wine_set_dpi "$dpi"
  mkdir -p "$work/x-$dpi"
  if ! start_xvfb "$work/x-$dpi" "$screen"; then
    check "Xvfb starts" false
    return
  fi
  "$WINE64" "$exe" >"$work/app-$dpi.log" 2>&1 &
  app=$!
  wf_reader_start
  if ! check "the window appears ($WF_EXE)" wf_wait_window 30; then
    cat "$work/app-$dpi.log"
  else
    sleep 0.5
    wf_read
    check "the program is told $dpi dpi and its client area is 726 x 658 scaled to it ($wf_cw x $wf_ch)" \
      '[ "$wf_dpi" = "$dpi" ] && [ "$wf_cw" = "$(wf_px 726)" ] && [ "$wf_ch" = "$(wf_px 658)" ]'
    wf_forecast Anna
    wf_shot "$shots/$shot"
    wf_recall
  fi
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=
  wf_reader_stop
  wine_stop
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

run 96 1024x768x24 windows-screenshot.png
run 144 1600x1200x24 windows-screenshot@1.5x.png
echo "screenshots: $shots/windows-screenshot.png, $shots/windows-screenshot@1.5x.png"
checks_summary "$leg"
