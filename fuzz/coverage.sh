#!/usr/bin/env bash
# Line coverage of the core, the registry accessor and the PNG reader reached by the saved
# inputs (fuzz/corpus, fuzz/crashes and, after fuzz/run.sh, build/fuzz-work):
#   fuzz/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz-cov
CC=clang CXX=clang++ cmake -S fuzz -B $build -G Ninja -DSELVORA_FUZZ=ON -DSELVORA_FUZZ_COVERAGE=ON >/dev/null
cmake --build $build --target fuzz_hive_file fuzz_record_names fuzz_png >/dev/null

profiles=()
for target in hive_file record_names png; do
  dirs=(fuzz/corpus/$target fuzz/crashes/$target)
  [ -d build/fuzz-work/$target ] && dirs+=(build/fuzz-work/$target)
  LLVM_PROFILE_FILE=$build/$target.profraw $build/fuzz_$target -runs=0 "${dirs[@]}" >/dev/null 2>&1
  profiles+=($build/$target.profraw)
done
llvm-profdata-14 merge -sparse "${profiles[@]}" -o $build/all.profdata
llvm-cov-14 report $build/fuzz_hive_file -object $build/fuzz_record_names -object $build/fuzz_png -instr-profile=$build/all.profdata \
  core/base/text.cpp core/forecast.cpp core/forecast_store.cpp core/registry_accessor.cpp \
  platform/registry/hive/*.cpp platform/registry/registry_common.cpp platform/vcl/Png.cpp
