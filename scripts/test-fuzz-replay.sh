#!/usr/bin/env bash
# Builds the two fuzz targets with clang (fuzz/, a project of its own) and
# runs every saved input once: the seeds in fuzz/corpus/* and the inputs kept
# in fuzz/crashes/*. No fuzzing (fuzz/run.sh does that). An input that
# crashes, leaks or trips a sanitizer fails, and so does a run without any
# input. Ends with ctest's summary line.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
if ! CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DSELVORA_FUZZ=ON >/dev/null ||
  ! cmake --build "$build" --target fuzz_hive_file fuzz_record_names fuzz_png; then
  echo "fuzz-replay: the fuzz targets did not build"
  exit 1
fi

# Each input is one ctest test (see fuzz/CMakeLists.txt); none at all fails.
ctest --test-dir "$build" --output-on-failure -j2 --no-tests=error
