#!/usr/bin/env bash
# The outside run of the Windows executable under Wine on a private X server
# (Xvfb), driven with xdotool as a person would
# (scripts/lib/windows-forecast.sh), in a fresh Wine prefix with Wine's fonts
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
mkdir -p "$shots"
wf_session "$(basename "$exe")" windows-desktop || { checks_summary "$leg"; exit 1; }
work=$WF_WORK

mkdir "$work/prefix"
if ! check "a new Wine prefix" new_wine_prefix "$work/prefix" 96; then
  checks_summary "$leg"
  exit 1
fi

# start_program DPI SCREEN: starts the program at DPI on a new X server; true once
# its window is there, told DPI and with the design's client area scaled.
start_program() {
  local dpi=$1 screen=$2
  echo "--- $dpi dpi ---"
  wine_set_dpi "$dpi"
  mkdir -p "$work/x-$dpi"
  if ! start_xvfb "$work/x-$dpi" "$screen"; then
    check "Xvfb starts" false
    return 1
  fi
  "$WINE64" "$exe" >"$work/app-$dpi.log" 2>&1 &
  WF_APP=$!
  wf_reader_start
  if ! check "the window appears ($WF_EXE)" wf_wait_window 30; then
    cat "$work/app-$dpi.log"
    return 1
  fi
  wf_eventually '[ "$wf_dpi" = "$dpi" ] && [ "$wf_cw" = "$(wf_px 726)" ] && [ "$wf_ch" = "$(wf_px 658)" ]'
  check "the program is told $dpi dpi and its client area is 726 x 658 scaled to it ($wf_cw x $wf_ch)" \
    '[ "$wf_dpi" = "$dpi" ] && [ "$wf_cw" = "$(wf_px 726)" ] && [ "$wf_ch" = "$(wf_px 658)" ]'
}

# stop_program: ends the program, the prefix's processes and the X server.
stop_program() {
  [ -n "$WF_APP" ] && kill "$WF_APP" 2>/dev/null
  [ -n "$WF_APP" ] && wait "$WF_APP" 2>/dev/null
  WF_APP=
  wf_reader_stop
  wine_stop
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# 96 dpi: a whole forecast, then this month and the forecast's month again.
if start_program 96 1024x768x24; then
  wf_forecast Anna
  wf_shot "$shots/windows-screenshot.png"
  wf_recall
fi
stop_program
# 144 dpi, a new run in the same prefix: the same name and month bring back
# the stored forecast, read from the registry by a new process.
if start_program 144 1600x1200x24; then
  wf_fill_in Anna
  wf_recalled
  wf_shot "$shots/windows-screenshot@1.5x.png"
fi
stop_program
# The registry views: the program reads the 32-bit view only.
planted=876543210012345678
decoy=000000000111111111
"$WINE64" reg add "$WF_KEY" /v "Bernd$(wf_month_label 1)" /t REG_SZ /d "$planted" /reg:32 /f >/dev/null 2>&1
"$WINE64" reg add "$WF_KEY" /v "Bernd$(wf_month_label 1)" /t REG_SZ /d "$decoy" /reg:64 /f >/dev/null 2>&1
if start_program 96 1024x768x24; then
  wf_fill_in Bernd
  WF_DIGITS=$planted
  wf_recalled
fi
stop_program
check "the 64-bit view holds only the forecast planted there, unchanged ($(wf_stored_64 | tr '\n' ' '))" \
  '[ "$(wf_stored_64)" = "Bernd$(wf_month_label 1)=$decoy" ]'
echo "screenshots: $shots/windows-screenshot.png, $shots/windows-screenshot@1.5x.png"
checks_summary "$leg"
