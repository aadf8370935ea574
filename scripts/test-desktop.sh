#!/usr/bin/env bash
# The desktop leg: a whole forecast with the mouse in a real window under
# Xvfb (desktop-forecast.sh), the titles a user sees under a real window
# manager (desktop-titles.sh), and the window over a hive left in rollback
# mode with a hot journal and beside a long log (desktop-store-stalls.sh).
# Ends with one line over all: "desktop: N passed, N failed".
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
    echo "desktop: 0 passed, 1 failed"
    exit 1
  fi
  binary=build/test/ui/selvora
fi
passed=0
failed=0
status=0
# Runs one part, shows its output, and adds its final counts.
part() {
  local out counts
  out=$("$@" 2>&1) || status=1
  printf '%s\n' "$out" | sed -E 's/^(desktop|titles|stalls|placement): ([0-9]+ passed)/\1 part: \2/'
  counts=$(printf '%s\n' "$out" | grep -E '^[a-z]+: [0-9]+ passed, [0-9]+ failed' | tail -n1)
  if [ -z "$counts" ]; then
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + $(sed -E 's/^[^:]+: ([0-9]+) passed.*/\1/' <<<"$counts")))
  failed=$((failed + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$counts")))
}
part scripts/desktop-forecast.sh "$binary" 1 build/desktop
part scripts/desktop-titles.sh "$binary"
part scripts/desktop-placement.sh "$binary"
part scripts/desktop-store-stalls.sh "$binary"
echo "desktop: $passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
