#!/usr/bin/env bash
# Sets everything up, builds Selvora and runs every test:
#   linux     the core, store and window tests (window tests on Qt's offscreen platform)
#   windows   core, real-registry store, shared window suite and Win32 keyboard tests, cross-built with mingw-w64, run under Wine
#   windows-desktop    the Windows executable under Wine: a whole forecast through xdotool, registry read back, 96 and 144 dpi
#   windows-installer  the MSI installed, used and removed silently under Wine
#   sanitizers, fuzz-replay, desktop, atspi, wayland, bench-smoke, package: further legs, each run when its script exists
# Ends with one line "Summary: N passed, N failed" over all legs; exits non-zero when any test fails.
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
  "$@" 2>&1 | tee "$logdir/$name.log"
  local status=${PIPESTATUS[0]}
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
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build/test &&
    QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j2
}

leg linux linux_leg
# The package leg installs and purges the .deb on this machine, so it runs last.
for extra in windows windows-desktop windows-installer sanitizers fuzz-replay desktop atspi wayland bench-smoke package; do
  if [ -f "scripts/test-$extra.sh" ]; then leg "$extra" bash "scripts/test-$extra.sh"; fi
done

echo
if [ ${#broken[@]} -gt 0 ]; then echo "Failed legs: ${broken[*]}"; fi
echo "Summary: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ] && [ "$failed" -eq 0 ]
