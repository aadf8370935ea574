#!/usr/bin/env bash
# The Windows leg of the tests: cross-builds the core, the Win32 registry
# backend and their tests with mingw-w64, runs the tests under Wine in a fresh
# prefix (the store tests against Wine's real registry), and compiles the
# Windows resources. Exits non-zero when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DSELVORA_GUI=OFF -DSELVORA_BENCH=OFF >/dev/null
cmake --build "$build"

# Debian keeps the 64-bit loader outside PATH.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A new prefix for every run, so no registry state carries over; no Mono or
# Gecko installers, no debug chatter, no display.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/selvora-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log"
}
trap cleanup EXIT

if ! "$wine64" wineboot -i >"$WINEPREFIX.boot.log" 2>&1; then
  cat "$WINEPREFIX.boot.log" >&2
  echo "wineboot failed" >&2
  exit 1
fi

# A forecast of the "user" in the machine's real key: the store tests work on
# a key of their own and must leave this one alone.
key='HKLM\SOFTWARE\DERIVIDIDE'
"$wine64" reg add "$key" /v 'SentinelMai - 2013' /t REG_SZ /d 012345678876543210 /f >/dev/null 2>&1

status=0
ctest --test-dir "$build" --output-on-failure || status=$?

if ! "$wine64" reg query "$key" /v 'SentinelMai - 2013' 2>/dev/null | grep -q 012345678876543210; then
  echo "the tests changed the machine's key $key" >&2
  status=1
fi

# The resource script names its files relative to its own folder.
(cd resources && x86_64-w64-mingw32-windres selvora.rc -O coff -o "../$build/selvora_res.o") || {
  echo "windres failed on resources/selvora.rc" >&2
  status=1
}

exit "$status"
