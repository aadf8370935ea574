#!/usr/bin/env bash
# The desktop leg: a whole forecast with the mouse in a real window under
# Xvfb (desktop-forecast.sh), the titles a user sees under a real window
# manager (desktop-titles.sh), where the window first appears under it
# (desktop-placement.sh), and the window over a hive left in rollback mode
# with a hot journal and beside a long log (desktop-store-stalls.sh). Each
# part ends with its own "NAME: N passed, N failed"; the exit status is
# non-zero when any part failed. The same four are the desktop label's tests
# in the test preset (ctest --preset test -L '^desktop$').
#
#   scripts/test-desktop.sh [BINARY]
#
# Without BINARY it builds the program in the test tree (build/test, the
# linux leg's; configured when missing), so it runs from a clean clone too.
set -uo pipefail
cd "$(dirname "$0")/.."
binary=${1:-}
if [ -z "$binary" ]; then
  if ! { [ -f build/test/build.ninja ] || cmake --preset test >/dev/null; } ||
    ! cmake --build build/test --target selvora >/dev/null; then
    echo "FAIL: the program builds in build/test"
    exit 1
  fi
  binary=build/test/ui/selvora
fi
status=0
bash scripts/desktop-forecast.sh "$binary" 1 build/desktop || status=1
bash scripts/desktop-titles.sh "$binary" || status=1
bash scripts/desktop-placement.sh "$binary" || status=1
bash scripts/desktop-store-stalls.sh "$binary" || status=1
exit "$status"
