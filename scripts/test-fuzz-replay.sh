#!/usr/bin/env bash
# Builds the two fuzz targets with clang (fuzz/, a project of its own) and
# runs every saved input once: the seeds in fuzz/corpus/* and the inputs kept
# in fuzz/crashes/*. No fuzzing (fuzz/run.sh does that). An input that
# crashes, leaks or trips a sanitizer fails. Ends with
# "fuzz-replay: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/counts.sh

build=build/fuzz
if ! CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DSELVORA_FUZZ=ON >/dev/null ||
  ! cmake --build "$build" --target fuzz_hive_file fuzz_record_names fuzz_png; then
  echo "fuzz-replay: the fuzz targets did not build"
  exit 1
fi

# Each input is one ctest test (see fuzz/CMakeLists.txt).
log=$build/replay.log
ctest --test-dir "$build" --output-on-failure -j2 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ! counts=$(test_counts "$log"); then
  echo "fuzz-replay: no input was replayed"
  exit 1
fi
read -r good bad <<<"$counts"
echo "fuzz-replay: $good passed, $bad failed"
exit "$status"
