#!/usr/bin/env bash
# The Wayland leg: the real Selvora program, Qt's wayland platform, on a real
# compositor (Debian's Weston 10, headless, pixman renderer, desktop shell).
# Pointer and keyboard events enter through a seat of the compositor (the
# selvora-input module, tests/wayland/input_module.c) and reach the program
# along Weston's own input path; what the program shows is read back from
# the compositor's output. Nothing is synthesised inside the program.
#
#   scripts/test-wayland.sh [BINARY]
#
# Without BINARY it builds the selvora target in the test tree (build/test,
# the linux leg's; configured when missing). Each check prints ok/FAIL;
# the last line is "wayland: N passed, N failed". Screenshots of the run
# (PPM) are left in build/wayland/shots.
#
# Installs what it needs and is missing (Weston, its development files, Qt's
# wayland plugin, the image tools); where that fails, or the compositor does
# not start, that is a failure, never a skip.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
. scripts/lib/display.sh
. scripts/lib/weston.sh

. scripts/lib/checks.sh
finish() {
  checks_summary wayland
  exit
}
give_up() {
  check "$1" false
  finish
}

. scripts/lib/packages.sh
install_missing weston libweston-10-dev qt6-wayland imagemagick sqlite3 pkg-config ||
  give_up "the Wayland leg's packages are installed (weston, libweston-10-dev, qt6-wayland, imagemagick, sqlite3, pkg-config)"

binary=${1:-}
if [ -z "$binary" ]; then
  dir=build/test
  [ -f "$dir/build.ninja" ] || cmake --preset test >/dev/null || give_up "configure $dir"
  cmake --build "$dir" --target selvora >/dev/null || give_up "build the selvora target in $dir"
  binary=$dir/ui/selvora
fi
[ -x "$binary" ] || give_up "no program at $binary"
module=build/wayland/weston/selvora-input.so
build_weston_module "$module" || give_up "build the Weston input module"

# The program's process is APP_PID, the compositor's WESTON_PID: both end
# with the script.
private_work wayland
work=$WORK

mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=wayland
unset DISPLAY
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
logs=${SELVORA_TEST_LOGS:-build/test-logs}/wayland
rm -rf build/wayland/shots "$logs"
mkdir -p "$logs"

# on_compositor SCALE [--short]: a fresh Weston whose 1024 x 768 logical
# output has SCALE pixels to each logical one, and the program driven on it
# (tests/outside/wayland.py); true when every check there passed.
on_compositor() {
  local scale=$1
  shift
  if [ -n "$WESTON_PID" ]; then
    kill "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
    WESTON_PID=
  fi
  mkdir -p "$work/scale$scale"
  if ! start_weston "$work/scale$scale" "$PWD/$module" 1024 768 "$scale"; then
    check "Weston starts at scale $scale" false
    return 1
  fi
  [ "$scale" = 1 ] && echo "weston: $(weston --version 2>&1), headless, pixman renderer, desktop shell"
  check "the program's run at scale $scale (tests/outside/wayland.py, checks above)" \
    python3 tests/outside/wayland.py "$binary" --scale "$scale" --hive "$XDG_DATA_HOME/selvora/machine-hive.sqlite3" \
    --shots "build/wayland/shots/scale$scale" --log "$logs/app-scale$scale.log" "$@"
  check "the compositor outlived the program's runs at scale $scale" 'kill -0 "$WESTON_PID" 2>/dev/null'
  cp "$work/scale$scale/weston.log" "$logs/weston-scale$scale.log" 2>/dev/null
}

started=$SECONDS
on_compositor 1
# A high-density screen in a desktop at 200 %: Qt must draw at that scale
# (not have the compositor blow its pixels up), and the pointer, given in
# logical pixels, must still find the fields.
on_compositor 2 --short
if [ "$CHECKS_FAILED" -gt 0 ]; then
  echo "screenshots of this run: build/wayland/shots; the program's and Weston's logs: $logs"
fi
echo "time: whole leg $((SECONDS - started)) s"
finish
