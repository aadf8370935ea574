#!/usr/bin/env bash
# Runs a whole forecast with the mouse in a real Selvora window on a private
# X server (Xvfb), driven by xdotool as a person would: hover the birth-date
# field and click a day, type a first name, hover the month field and click
# the next-month arrow, click the button, wait the ten seconds, then pick the
# same month again and check that the same digits are shown.
#
#   scripts/desktop-forecast.sh [BINARY] [SCALE] [OUTDIR]
#
# SCALE is Qt's scale factor (QT_SCALE_FACTOR), whole or fractional: 1, 1.5, 2.
#
# The scenario is tests/outside/drive.py's, over its X11 adapter; each check
# prints ok/FAIL, then "desktop: N passed, N failed". The program's output is
# kept in build/test/test-logs/desktop-forecast.
# Screenshots land in OUTDIR (window.png after the reveal, idle.png before).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/checks.sh

binary=${1:-build/test/ui/selvora}
scale=${2:-1}
if ! [[ "$scale" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then echo "desktop-forecast.sh: scale '$scale' is not a number" >&2; exit 2; fi
# Screen pixels for 96-dpi units at this scale.
px() { awk -v u="$1" -v s="$scale" 'BEGIN { printf "%d", u * s + 0.5 }'; }
out=${3:-build/desktop}
mkdir -p "$out"
out=$(cd "$out" && pwd)
logs=${SELVORA_TEST_LOGS:-build/test/test-logs}/desktop-forecast
mkdir -p "$logs"

private_work desktop
if ! start_xvfb "$WORK" "$(px 1024)x$(px 768)x24" "$(px 96)"; then
  check "Xvfb starts" false; checks_summary desktop; exit 1
fi
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
# German dates and month names where the machine has the locale.
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi

QT_SCALE_FACTOR=$scale "$binary" >"$logs/app.log" 2>&1 &
APP_PID=$!
if ! check "a Selvora window appears" python3 tests/outside/drive.py x11 window --scale "$scale" ||
  ! check "the window draws its first frame" python3 tests/outside/drive.py x11 await-painted --scale "$scale"; then
  cat "$logs/app.log"; checks_summary desktop; exit 1
fi
check "the whole forecast with the mouse and keyboard (tests/outside/drive.py, checks above)" \
  python3 tests/outside/drive.py x11 forecast Anna --name forecast --scale "$scale" \
  --hive "$XDG_DATA_HOME/selvora/machine-hive.sqlite3" --shots "$out" || cat "$logs/app.log"
checks_summary desktop
