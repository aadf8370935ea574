#!/usr/bin/env bash
# Fuzzes every target at the same time, one process each:
#   fuzz/run.sh [SECONDS]        (default 300)
# New inputs collect in build/fuzz-work/<target>/ (the seeds in fuzz/corpus
# stay as they are), crashes land in fuzz/crashes/<target>/, and each
# target's log is build/fuzz-work/<target>.log. Exits non-zero when a target
# found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}

CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DSELVORA_FUZZ=ON >/dev/null
cmake --build build/fuzz

targets=(hive_file record_names png)
pids=()
for target in "${targets[@]}"; do
  work=build/fuzz-work/$target
  mkdir -p "$work"
  # -max_len lets a name grow past the registry's 16,383 units; -timeout
  # turns one input running for 10 s into a finding (a hang).
  build/fuzz/fuzz_$target "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=40000 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="fuzz/crashes/$target/" \
    >"$work.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in "${targets[@]}"; do
  log=build/fuzz-work/$target.log
  echo "== $target: $(grep -E '^#[0-9]+' "$log" | tail -n1)"
  grep -E '^stat::|ERROR|SUMMARY' "$log" || true
done
exit $status
