# Pass/fail bookkeeping for the test scripts that print their own summary
# line ("<leg>: N passed, N failed", the form scripts/test.sh counts); source it.

CHECKS_PASSED=0
CHECKS_FAILED=0

# check DESCRIPTION CONDITION...
#   Runs CONDITION (a command and its arguments, or one string for eval) and
#   prints "ok: DESCRIPTION" or "FAIL: DESCRIPTION".
check() {
  local what=$1
  shift
  local result
  if [ $# -eq 1 ]; then eval "$1"; else "$@"; fi
  result=$?
  if [ "$result" -eq 0 ]; then
    echo "ok: $what"
    CHECKS_PASSED=$((CHECKS_PASSED + 1))
  else
    echo "FAIL: $what"
    CHECKS_FAILED=$((CHECKS_FAILED + 1))
  fi
  return "$result"
}

# checks_summary LEG: prints the summary line; returns 1 when anything failed.
checks_summary() {
  echo "$1: $CHECKS_PASSED passed, $CHECKS_FAILED failed"
  [ "$CHECKS_FAILED" -eq 0 ]
}
