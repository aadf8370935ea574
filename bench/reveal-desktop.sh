#!/usr/bin/env bash
# The reveal as a person sees it: the real Selvora window on a private X
# server (Xvfb), filled in with the mouse and keyboard through xdotool as
# scripts/desktop-forecast.sh does it; then bench_reveal_watch clicks the
# calculate button (XTest, as xdotool does) and times the click until the
# score area on screen changes (the digits replace the placeholders).
#
#   bench/reveal-desktop.sh BUILD_DIR [RUNS]
#
# Every run starts the program afresh on a new private hive. Prints one line
# per run and a final "result reveal_screen" line with the mean.
set -uo pipefail
build=${1:?usage: bench/reveal-desktop.sh BUILD_DIR [RUNS]}
runs=${2:-2}
binary=$build/ui/selvora
watch=$build/bench/bench_reveal_watch
. "$(dirname "$0")/../scripts/lib/display.sh"
drive() { python3 "$(dirname "$0")/../tests/outside/drive.py" x11 "$@"; }

private_work reveal
export XDG_RUNTIME_DIR=$WORK QT_QPA_PLATFORM=xcb LC_NUMERIC=C
# The program in German where the machine has the locale (this script's own
# figures stay in the C locale).
app_locale=()
if have_german_locale; then app_locale=(LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8); fi
if ! start_xvfb "$WORK" 1024x768x24; then
  echo "reveal-desktop: Xvfb did not start" >&2
  exit 1
fi

total=0
for run in $(seq "$runs"); do
  export XDG_DATA_HOME=$WORK/data-$run
  env "${app_locale[@]}" "$binary" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  if ! drive await-painted || ! drive fill Anna >/dev/null; then
    echo "reveal-desktop: the window did not take the forecast's input; its output:" >&2
    sed 's/^/    /' "$WORK/app.log" >&2
    exit 1
  fi
  drive move calculate   # onto "Ihre Selvora berechnen"; bench_reveal_watch clicks it
  sleep 0.5
  read -r sx sy width height <<<"$(drive screen-area scores)"
  line=$("$watch" "$sx" "$sy" "$width" "$height") || exit 1
  ms=$(sed -E 's/.*clicked_ms=([0-9.]+).*/\1/' <<<"$line")
  echo "run $run: click -> scores on screen $ms ms ($line)"
  total=$(awk -v a="$total" -v b="$ms" 'BEGIN { print a + b }')
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
done
awk -v t="$total" -v n="$runs" 'BEGIN { printf "result reveal_screen runs=%d mean_ms=%.1f\n", n, t / n }'
