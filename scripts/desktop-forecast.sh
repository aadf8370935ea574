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
# Checks, each printed as ok/FAIL, then "desktop: N passed, N failed":
#   the forecast is stored as 18 digits under first name + month label;
#   the window shows digits, not placeholders, after the reveal;
#   this month picked again shows the placeholders, and the forecast's
#   month once more exactly the same score area, pixel for pixel.
# Screenshots land in OUTDIR (window.png after the reveal, idle.png before).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/pointer.sh

binary=${1:-build/test/ui/selvora}
scale=${2:-1}
if ! [[ "$scale" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then echo "desktop-forecast.sh: scale '$scale' is not a number" >&2; exit 2; fi
# The scale in hundredths ("1.5" is 150).
scale_fraction=${scale#*.}
[ "$scale_fraction" = "$scale" ] && scale_fraction=
scale_fraction=${scale_fraction}00
POINTER_SCALE_PCT=$((10#${scale%%.*} * 100 + 10#${scale_fraction:0:2}))
out=${3:-build/desktop}
mkdir -p "$out"
out=$(cd "$out" && pwd)

. scripts/lib/checks.sh
private_work desktop
width=$(px 1024)
height=$(px 768)
if ! start_xvfb "$WORK" "${width}x${height}x24" "$(px 96)"; then
  check "Xvfb starts" false; checks_summary desktop; exit 1
fi
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
# German dates and month names where the machine has the locale.
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi

QT_SCALE_FACTOR=$scale "$binary" >"$WORK/app.log" 2>&1 &
APP_PID=$!
if ! window=$(find_selvora_window); then
  check "a Selvora window appears" false; cat "$WORK/app.log"
  checks_summary desktop; exit 1
fi
pointer_on "$window"
if ! await_painted; then
  check "the window draws its first frame" false; cat "$WORK/app.log"
  checks_summary desktop; exit 1
fi

shot() { import -window root -crop "$(px 726)x$((HEIGHT))+$X+$Y" "$1"; }

shot "$out/idle.png"
grab_area scores "$WORK/before.ppm"
check "the whole form is filled in with the mouse and keyboard, each step seen on screen" fill_in_forecast Anna
click $CALCULATE_AT          # "Ihre Selvora berechnen"

# The reveal: ten one-second ticks, then the forecast is saved and shown.
hive=$XDG_DATA_HOME/selvora/machine-hive.sqlite3
record=
stored() { record=$(sqlite3 "$hive" "SELECT name || '=' || text FROM forecast" 2>/dev/null); [ -n "$record" ]; }
wait_until 20 stored
echo "stored: $record"
check "forecast stored as 18 digits under Anna + month label" \
  '[[ "$record" =~ ^Anna[[:alpha:]ä]+\ -\ [0-9]{4}=[0-8]{18}$ ]]'
check "the reveal replaced the placeholders on screen" await_area scores changed "$WORK/before.ppm"
cp "$WORK/scores.now.ppm" "$WORK/first.ppm"
shot "$out/window.png"

# The same month again: back one month (the start month), forward again.
move 480 605
await_area cal2_top changed
move 480 560
click 411 455                # previous-month arrow: this month, no forecast yet
check "this month picked again shows the placeholders" await_area scores same "$WORK/before.ppm"
click 579 455                # next-month arrow: the forecast's month once more
check "second pick of the month shows the same digits, pixel for pixel" await_area scores same "$WORK/first.ppm"
move 300 520
count=$(sqlite3 "$hive" "SELECT count(*) FROM forecast" 2>/dev/null)
check "exactly one forecast stored (found: $count)" '[ "$count" = 1 ]'

checks_summary desktop
