#!/usr/bin/env bash
# Cross-builds Selvora's Windows executable (x86_64, Release) with Debian's
# mingw-w64 and prints its path as the last line of its output.
#
#   scripts/build-windows.sh
#
# The executable stands alone: the C++ run-time linked in, the C run-time
# Windows' own msvcrt.dll, no DLL beside it,
# icon, manifest and version information inside; symbols are stripped. It runs
# on 64-bit Windows 8.1, 10 and 11, and here with wine64 (see docs/windows.md).
# Needs what `scripts/setup.sh test` installs (mingw-w64).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows-release

# Progress goes to stderr, so the last line on stdout is only the path.
cmake --preset windows-release >&2
cmake --build "$build" --target selvora -- -j2 >&2

exe=$build/ui/selvora.exe
if [ ! -f "$exe" ]; then
  echo "build-windows.sh: $exe was not built" >&2
  exit 1
fi
echo "$PWD/$exe"
