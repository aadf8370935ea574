#!/usr/bin/env bash
# Sets everything up, builds Selvora and runs every test: the unit and window
# tests and every outside leg, each a CTest test of the test preset's tree
# with its leg's label (tests/legs/CMakeLists.txt, docs/testing.md).
#
#   scripts/test.sh [CTEST OPTIONS]     e.g. scripts/test.sh -L wayland
#
# Ends with ctest's summary ("N% tests passed, N tests failed out of N") and
# exits non-zero when any test failed or the build did not succeed. The legs'
# logs and a JUnit file are in build/test/test-logs.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test || { echo "0 passed, 1 failed (scripts/setup.sh test)"; exit 1; }
mkdir -p build/test/test-logs
if ! cmake --preset test >/dev/null || ! cmake --build --preset test; then
  echo "0 passed, 1 failed (the test preset's build)"
  exit 1
fi
exec ctest --preset test "$@"
