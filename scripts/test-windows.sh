#!/usr/bin/env bash
# The Windows leg of the tests: cross-builds everything for 64-bit Windows
# with mingw-w64 (the core, the registry backend, the Win32 window and their
# tests), then runs under Wine, in a fresh prefix that is thrown away
# afterwards:
#   - the core and store tests (the store against Wine's real registry),
#   - the shared window suite (tests/window) over the Win32 backend and the
#     Win32-only window tests (tests/window/win32), on a private X server
#     with real pointer and keyboard input.
# Exits non-zero when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/wine.sh

build=build/windows

cmake --preset windows >/dev/null
cmake --build --preset windows -j2

# A new prefix for every run (scripts/lib/wine.sh), so no registry state
# carries over and the store tests can never reach a registry that matters.
private_work windows
unset WAYLAND_DISPLAY
end_windows() {
  [ -n "${WINEPREFIX:-}" ] && wine_stop
  end_private_work
}
trap end_windows EXIT
mkdir "$WORK/prefix"
new_wine_prefix "$WORK/prefix" 96 || { echo "no new Wine prefix" >&2; exit 1; }

# The window needs a display: a private X server, never the user's.
start_xvfb "$WORK" 1280x1024x24 96 || { echo "Xvfb did not start" >&2; exit 1; }

# One Wine server for the whole run: every test case is a Wine process of
# its own, and a server that ends between them makes each start take
# seconds.
"$WINESERVER" -p >/dev/null 2>&1
# No Wine desktop window: there the X window belongs to Wine's desktop
# process, which hands the pointer warps of the tests' real input back as
# late extra moves. Without a window manager Wine waits two seconds for an
# answer each time a window is hidden or destroyed; the suite pays that per
# test.

# The window speaks German to its users; Wine takes the user's locale from
# the environment.
if have_german_locale; then export LC_ALL=de_DE.UTF-8; fi

# A forecast of the "user" in the machine's real key, in both registry views
# (the program keeps its key in the 32-bit one): the store tests work on a
# key of their own and must leave these alone.
key='HKLM\SOFTWARE\DERIVIDIDE'
for view in /reg:32 /reg:64; do
  "$WINE64" reg add "$key" /v 'SentinelMai - 2013' /t REG_SZ /d 012345678876543210 "$view" /f >/dev/null 2>&1
done

# The window test that moves the window between scales saves it at each
# (dpi-NNN.bmp); kept as PNG with the leg's logs for a person to look at.
shots=$(realpath -m "${SELVORA_TEST_LOGS:-build/test/test-logs}/windows/dpi-shots")
rm -rf "$shots"
mkdir -p "$shots"
export SELVORA_DPI_SHOTS=Z:$(tr / '\\' <<<"$shots")

status=0
ctest --test-dir "$build" --output-on-failure || status=$?
for bmp in "$shots"/*.bmp; do
  [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done

for view in /reg:32 /reg:64; do
  if ! "$WINE64" reg query "$key" /v 'SentinelMai - 2013' "$view" 2>/dev/null | grep -q 012345678876543210; then
    echo "the tests changed the machine's key $key ($view)" >&2
    status=1
  fi
done

exit "$status"
