# Shared by the scripts that add up test results; source it.

# test_counts LOG
#   Prints "PASSED FAILED" from the last closing line in LOG: ctest's
#   "N% tests passed, N tests failed out of N", else a plain
#   "name: N passed, N failed" as the scripted legs end. Returns 1, printing
#   nothing, when LOG has neither.
test_counts() {
  local line total failed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    echo "$((total - failed)) $failed"
    return 0
  fi
  line=$(grep -E '^[A-Za-z-]+: [0-9]+ passed, [0-9]+ failed' "$1" | tail -n1)
  [ -n "$line" ] || return 1
  sed -E 's/^[^:]+: ([0-9]+) passed, ([0-9]+) failed.*/\1 \2/' <<<"$line"
}
