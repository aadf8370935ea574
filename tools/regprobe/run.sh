#!/bin/sh
# Build regprobe.exe with mingw-w64 and run it under Wine in a throw-away prefix.
# Regenerates platform/registry/hive/registry_fold_table.inc and prints the findings.
# Needs: gcc-mingw-w64-x86-64, wine (wine64).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(mktemp -d)
prefix=$(mktemp -d)
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$build" "$prefix"' EXIT

x86_64-w64-mingw32-gcc -municode -static -O2 -Wall -o "$build/regprobe.exe" "$here/regprobe.c"

WINE=wine64
command -v wine64 >/dev/null 2>&1 || { [ -x /usr/lib/wine/wine64 ] && WINE=/usr/lib/wine/wine64 || WINE=wine; }

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY || true
"$WINE" "$build/regprobe.exe" "Z:$repo/platform/registry/hive/registry_fold_table.inc" 2>/dev/null | tr -d '\r'
