#!/usr/bin/env bash
# Sets everything up, builds Selvora and runs every test:
#   linux     the core, store and window tests (window tests on Qt's offscreen platform)
#   windows   core, real-registry store, shared window suite and Win32-only window tests, cross-built with mingw-w64, run under Wine
#   windows-desktop    the Windows executable under Wine: a whole forecast through xdotool, registry read back, 96 and 144 dpi
#   windows-installer  the MSI installed, used and removed silently under Wine
#   sanitizers, fuzz-replay, desktop, atspi, wayland, bench-smoke, package: further legs
# The legs are a fixed list: a leg whose script is missing is a failed leg, not
# a skipped one. Each leg builds what it needs, so each also runs on its own.
# Nothing is run twice: not a test, and not a server that did not come up.
# Ends with one line "Summary: N passed, N failed"
# over all legs; exits non-zero when any test or leg fails.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/counts.sh

scripts/setup.sh test || exit 1

logdir=build/test-logs
mkdir -p "$logdir"
passed=0
failed=0
broken=()

# Runs one leg, shows its output, and adds its ctest counts to the totals.
leg() {
  local name=$1
  shift
  echo "=== $name ==="
  local started=$SECONDS
  "$@" 2>&1 | tee "$logdir/$name.log"
  local status=${PIPESTATUS[0]}
  echo "=== $name: $((SECONDS - started)) s ==="
  local counts counted= good bad
  if counts=$(test_counts "$logdir/$name.log"); then
    read -r good bad <<<"$counts"
    passed=$((passed + good))
    failed=$((failed + bad))
    counted=1
  fi
  if [ "$status" -ne 0 ]; then
    broken+=("$name")
    # A leg that broke before its tests ran counts as one failure.
    [ -z "$counted" ] && failed=$((failed + 1))
  fi
}

linux_leg() {
  cmake --preset test >/dev/null &&
    cmake --build --preset test &&
    ctest --preset test
}

# script_leg NAME: the leg scripts/test-NAME.sh; a missing script fails the leg.
script_leg() {
  local script=scripts/test-$1.sh
  if [ ! -f "$script" ]; then
    echo "FAIL: the $1 leg's script $script is missing"
    return 1
  fi
  bash "$script"
}

leg linux linux_leg
# The package leg installs and purges the .deb on this machine, so it runs last.
for name in windows windows-desktop windows-installer sanitizers fuzz-replay desktop atspi wayland bench-smoke package; do
  leg "$name" script_leg "$name"
done

echo
if [ ${#broken[@]} -gt 0 ]; then echo "Failed legs: ${broken[*]}"; fi
echo "Summary: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ] && [ "$failed" -eq 0 ]
