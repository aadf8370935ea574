#!/usr/bin/env bash
# The core, store and reliability tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc), without the window, in build/asan. Any
# finding aborts the test that made it, so the run fails; a leak fails the
# test at its exit. Ends with ctest's closing line.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build/asan

# The asan preset: a debug build keeps the assertions; SELVORA_SANITIZE
# (cmake/SelvoraCompilerFlags.cmake) adds the sanitizers to every target.
cmake --preset asan >/dev/null || exit 1
# Everything the tree builds without the window: the libraries and the test
# executables (core_tests, store_tests, reliability_tests).
cmake --build "$build" || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset asan
