#!/usr/bin/env bash
# The Wayland leg: the real Selvora program, Qt's wayland platform, on a real
# compositor (Debian's Weston 10, headless, pixman renderer, desktop shell).
# Pointer and keyboard events enter through a seat of the compositor (the
# selvora-input module, tests/wayland/input_module.c) and reach the program
# along Weston's own input path; what the program shows is read back from
# the compositor's output. Nothing is synthesised inside the program.
#
#   scripts/test-wayland.sh [BINARY]              the whole leg
#   scripts/test-wayland.sh --serve DIR           a compositor at scale 1 that
#                                                 outlives the script, in DIR
#   scripts/test-wayland.sh --on DIR PART BINARY  PART of the leg on it: window
#                                                 (first frame, hover calendars,
#                                                 a forecast, the close request)
#                                                 or menu (ended from the menu)
#   scripts/test-wayland.sh --end DIR             that compositor ended
#   scripts/test-wayland.sh --scale2 BINARY       the run at scale 2 alone
#
# The others are the test preset's tests (the compositor a fixture of
# the two parts); the whole leg starts its own compositors and runs both
# parts, then the run at scale 2. Without BINARY it builds the selvora target
# in the test tree (build/test; configured when missing). Each check prints
# ok/FAIL; the last line is "wayland: N passed, N failed". Screenshots of
# the run (PPM) are left in build/test/test-logs/wayland/shots, beside the
# program's and Weston's logs.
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

mode=all
case ${1:-} in
  --serve | --end) mode=${1#--} dir=${2:?} ;;
  --on) mode=on dir=${2:?} part=${3:?} && shift 3 ;;
  --scale2) mode=scale2 && shift ;;
esac
if [ "$mode" = end ]; then
  # The compositor and the process that holds its FIFOs open.
  for pid in $(cat "$dir/pids" 2>/dev/null); do kill "$pid" 2>/dev/null; done
  check "the shared compositor ran until its end" '[ -s "$dir/pids" ]'
  mkdir -p "${SELVORA_TEST_LOGS:-build/test/test-logs}/wayland"
  cp "$dir/weston.log" "${SELVORA_TEST_LOGS:-build/test/test-logs}/wayland/weston-shared.log" 2>/dev/null
  rm -rf "$dir"
  finish
fi

. scripts/lib/packages.sh
install_missing weston libweston-10-dev qt6-wayland imagemagick sqlite3 pkg-config ||
  give_up "the Wayland leg's packages are installed (weston, libweston-10-dev, qt6-wayland, imagemagick, sqlite3, pkg-config)"
module=build/wayland/weston/selvora-input.so
build_weston_module "$module" || give_up "build the Weston input module"
if [ "$mode" = serve ]; then
  rm -rf "$dir"
  mkdir -p "$dir"
  start_weston "$dir" "$PWD/$module" 1024 768 1 || give_up "Weston starts"
  # Its FIFOs stay open past this script: the module must always have a
  # reader for its replies and a writer for its commands.
  sleep infinity >/dev/null 2>&1 &
  echo "$WESTON_PID $!" >"$dir/pids"
  printf 'export XDG_RUNTIME_DIR=%q WAYLAND_DISPLAY=%q\n' "$XDG_RUNTIME_DIR" "$WAYLAND_DISPLAY" >"$dir/env"
  check "Weston serves at scale 1 ($(weston --version 2>&1), headless, pixman renderer, desktop shell)" true
  finish
fi

binary=${1:-}
if [ -z "$binary" ]; then
  dir=build/test
  [ -f "$dir/build.ninja" ] || cmake --preset test >/dev/null || give_up "configure $dir"
  cmake --build "$dir" --target selvora >/dev/null || give_up "build the selvora target in $dir"
  binary=$dir/ui/selvora
fi
[ -x "$binary" ] || give_up "no program at $binary"

# The program's process is APP_PID, the compositor's WESTON_PID: both end
# with the script.
private_work wayland
work=$WORK

mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=wayland
unset DISPLAY
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
logs=${SELVORA_TEST_LOGS:-build/test/test-logs}/wayland
mkdir -p "$logs"

# drive SCALE PART: the program on the compositor in use, driven
# (tests/outside/wayland.py); true when every check there passed.
drive() {
  check "the program's $2 run at scale $1 (tests/outside/wayland.py, checks above)" \
    python3 tests/outside/wayland.py "$binary" --scale "$1" --part "$2" \
    --hive "$XDG_DATA_HOME/selvora/machine-hive.sqlite3" --shots "$logs/shots/scale$1-$2" \
    --log "$logs/app-scale$1-$2.log"
  check "the compositor outlived the program's $2 run at scale $1" 'kill -0 "$WESTON_PID" 2>/dev/null'
}

if [ "$mode" = on ]; then
  # The shared compositor: its FIFOs on descriptors 3 and 4; a reply a
  # broken earlier part left unread is dropped first.
  . "$dir/env"
  read -r WESTON_PID _ <"$dir/pids"
  exec 3>"$dir/control/in" 4<"$dir/control/out"
  while read -r -t 0 -u 4; do read -r -u 4 _; done
  drive 1 "$part"
  # Not ours to end: the fixture's.
  WESTON_PID=
  finish
fi

# on_compositor SCALE PART...: a fresh Weston whose 1024 x 768 logical
# output has SCALE pixels to each logical one, and the parts on it.
on_compositor() {
  local scale=$1 part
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
  for part in "$@"; do drive "$scale" "$part"; done
  cp "$work/scale$scale/weston.log" "$logs/weston-scale$scale.log" 2>/dev/null
}

started=$SECONDS
[ "$mode" = all ] && on_compositor 1 window menu
# A high-density screen in a desktop at 200 %: Qt must draw at that scale
# (not have the compositor blow its pixels up), and the pointer, given in
# logical pixels, must still find the fields.
on_compositor 2 short
if [ "$CHECKS_FAILED" -gt 0 ]; then
  echo "screenshots of this run: $logs/shots; the program's and Weston's logs: $logs"
fi
echo "time: whole leg $((SECONDS - started)) s"
finish
