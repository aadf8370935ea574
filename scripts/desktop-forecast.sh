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
#   the second pick shows exactly the same score area, pixel for pixel.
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

private_work desktop
width=$(px 1024)
height=$(px 768)
if ! start_xvfb "$WORK" "${width}x${height}x24" "$(px 96)"; then
  echo "FAIL: Xvfb did not start"; echo "desktop: 0 passed, 1 failed"; exit 1
fi
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
# German dates and month names where the machine has the locale.
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

QT_SCALE_FACTOR=$scale "$binary" >"$WORK/app.log" 2>&1 &
APP_PID=$!
if ! window=$(find_selvora_window); then
  echo "FAIL: no Selvora window appeared"; cat "$WORK/app.log"
  echo "desktop: 0 passed, 1 failed"
  exit 1
fi
sleep 0.5

pointer_on "$window"
shot() { import -window root -crop "$(px 726)x$((HEIGHT))+$X+$Y" "$1"; }
scores() {
  local left top width height
  read -r left top width height <<<"$SCORE_AREA"
  import -window root -crop "$(px "$width")x$(px "$height")+$(at "$left" "$top" | tr ' ' '+')" "$1"
}

passed=0
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}

shot "$out/idle.png"
scores "$WORK/before.png"
fill_in_forecast Anna
click $CALCULATE_AT          # "Ihre Selvora berechnen"
sleep 10.8                   # the reveal
shot "$out/window.png"
scores "$WORK/first.png"

hive=$XDG_DATA_HOME/selvora/machine-hive.sqlite3
record=$(sqlite3 "$hive" "SELECT name || '=' || text FROM forecast" 2>/dev/null)
echo "stored: $record"
check "forecast stored as 18 digits under Anna + month label" \
  '[[ "$record" =~ ^Anna[[:alpha:]ä]+\ -\ [0-9]{4}=[0-8]{18}$ ]]'

changed=$(compare -metric AE "$WORK/before.png" "$WORK/first.png" null: 2>&1 || true)
check "the reveal replaced the placeholders (differing pixels: $changed)" '[ "${changed%% *}" != 0 ]'

# The same month again: back one month (the start month), forward again.
move 480 605
move 480 560
click 411 455                # previous-month arrow
click 579 455                # next-month arrow: the forecast's month once more
move 300 520
scores "$WORK/second.png"
diff_pixels=$(compare -metric AE "$WORK/first.png" "$WORK/second.png" null: 2>&1 || true)
check "second pick of the month shows the same digits (differing pixels: $diff_pixels)" '[ "$diff_pixels" = 0 ]'
placeholder_check=$(sqlite3 "$hive" "SELECT count(*) FROM forecast" 2>/dev/null)
check "exactly one forecast stored (found: $placeholder_check)" '[ "$placeholder_check" = 1 ]'

echo "desktop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
