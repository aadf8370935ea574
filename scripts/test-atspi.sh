#!/usr/bin/env bash
# The accessibility leg: reads the Selvora window through AT-SPI, as a screen
# reader does, before and after a forecast made with the keyboard alone
# (tests/atspi/atspi_check.py), on a private X server and a private D-Bus
# session with its own accessibility bus.
#
#   scripts/test-atspi.sh [BINARY]     (default build/test/ui/selvora, built when missing)
#
# Each check prints ok/FAIL; the last line is "atspi: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/packages.sh

binary=${1:-build/test/ui/selvora}

install_missing python3-pyatspi at-spi2-core xvfb xdotool

# The program in the test tree (the linux leg's); a clean clone configures it.
build_program() {
  if [ ! -f build/test/build.ninja ]; then
    cmake --preset test >/dev/null || return 1
  fi
  cmake --build build/test --target selvora >/dev/null
}
if [ $# -eq 0 ] && ! build_program; then
  echo "FAIL: build"
  echo "atspi: 0 passed, 1 failed"
  exit 1
fi

private_work atspi
if ! start_xvfb "$WORK" 1280x1024x24; then
  echo "FAIL: Xvfb did not start"; echo "atspi: 0 passed, 1 failed"; exit 1
fi
mkdir -p "$WORK/runtime" "$WORK/data"
chmod 700 "$WORK/runtime"
export XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/runtime
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi

# The session bus starts the accessibility bus (at-spi-bus-launcher) and the
# registry on first use; all of them end with the session. Debian's Python:
# that is where python3-pyatspi lives. What the buses say goes to a log,
# shown when something fails.
timeout 180 dbus-run-session -- /usr/bin/python3 tests/atspi/atspi_check.py "$binary" 2>"$WORK/stderr.log" |
  grep --line-buffered -v '^SpiRegistry daemon is running' | tee "$WORK/out.log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || grep -v 'Failed to set fd limit' "$WORK/stderr.log"
if ! grep -qE '^atspi: [0-9]+ passed, [0-9]+ failed' "$WORK/out.log"; then
  echo "FAIL: the AT-SPI check ended early (status $status)"
  echo "atspi: $(grep -c '^ok:' "$WORK/out.log") passed, $(($(grep -c '^FAIL:' "$WORK/out.log") + 1)) failed"
  exit 1
fi
exit "$status"
