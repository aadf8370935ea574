#!/usr/bin/env bash
# Smoke check of the benchmarks: builds them and runs each once, briefly, to
# see that it still works. Measures nothing and asserts no timing; the
# figures come from scripts/bench.sh.
#
#   scripts/test-bench-smoke.sh [BUILD_DIR]     (default build/test, the tree
#                                                the linux leg has built)
#
# Prints ok/FAIL per check and ends with "bench-smoke: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/test}
bin=$build/bench
work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-bench-smoke-XXXXXX")
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
# Private folders: no check touches the user's hive.
export XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data LC_ALL=C

passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, its output into the log
  local name=$1
  shift
  if timeout 60 "$@" >"$work/out" 2>&1; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    sed 's/^/    /' "$work/out" | tail -n 20
    failed=$((failed + 1))
  fi
}
has() { grep -q "$1" "$work/out"; }

targets=(bench_spawn bench_startup_selvora bench_startup_bare bench_first_hover bench_store bench_reveal bench_reveal_watch selvora)
# The benchmarks are off in a plain configure: turned on here, in an existing
# tree too (a new one is RelWithDebInfo, as the linux leg's).
configure_and_build() {
  local type=()
  [ -f "$build/CMakeCache.txt" ] || type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  cmake -S . -B "$build" -G Ninja "${type[@]}" -DSELVORA_BENCH=ON || return 1
  cmake --build "$build" --target "${targets[@]}"
}
if configure_and_build >"$work/build.log" 2>&1; then
  echo "ok: the benchmarks build"
  passed=$((passed + 1))
else
  echo "FAIL: the benchmarks build"
  tail -n 30 "$work/build.log"
  echo "bench-smoke: $passed passed, $((failed + 1)) failed"
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
check "bench_startup_selvora shows the window and ends on its first paint" "$bin/bench_startup_selvora"
check "bench_startup_bare shows its window and ends on its first paint" "$bin/bench_startup_bare"
check "bench_spawn runs both once and reports their ratio" \
  bash -c "'$bin/bench_spawn' --runs 1 --warmup 0 selvora='$bin/bench_startup_selvora' bare='$bin/bench_startup_bare' \
    | tee /dev/stderr | grep -q '^ratio selvora/bare time_mean=[0-9.]* .*user_median=[0-9.]* system_median=[0-9.]* rss_median=[0-9.]*$'"
check "bench_first_hover opens the birth-date calendar by a pointer move" \
  bash -c "'$bin/bench_first_hover' --delay 0 2>/dev/null | tee /dev/stderr | grep -q '^result first_hover delay_ms=0 built_before=[01] shown_ms=[0-9.]*$'"
check "bench_store builds a small hive and runs Load, Save, OpenKey and CheckedOpen on it" \
  env SELVORA_BENCH_DATA="$work/hives" SELVORA_BENCH_SIZES=10 "$bin/bench_store" --benchmark_min_time=0.01
for b in Load/10 Save/10 OpenKey/10 CheckedOpen/10; do
  if has "^$b/real_time .* records=10$"; then
    echo "ok: bench_store reported $b"
    passed=$((passed + 1))
  else
    echo "FAIL: bench_store reported no $b"
    failed=$((failed + 1))
  fi
done
check "bench_reveal clicks the button and sees the digits painted" \
  bash -c "'$bin/bench_reveal' --runs 1 2>/dev/null | tee /dev/stderr | grep -q '^result reveal runs=1 painted_mean_ms=[0-9.]*'"
check "reveal-desktop.sh drives the real window under Xvfb and sees the scores change" \
  bash -c "bench/reveal-desktop.sh '$build' 1 | tee /dev/stderr | grep -q '^result reveal_screen runs=1 mean_ms=[0-9.]*$'"

# The font cache state bench.sh prints, on a private fontconfig setup (one
# font folder and its own cache folder): without a cache, with the cache
# fc-cache writes, and with the folder changed after that.
fonts=$work/fonts
mkdir -p "$fonts/folder" "$fonts/cache"
cp /usr/share/wine/fonts/tahoma.ttf "$fonts/folder/"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$fonts/folder" "$fonts/cache" >"$fonts/fonts.conf"
font_state() {  # font_state NAME PATTERN: the script's line matches PATTERN
  if FONTCONFIG_FILE=$fonts/fonts.conf python3 scripts/lib/font_cache_state.py >"$work/out" 2>&1 && has "$2"; then
    echo "ok: $1"
    passed=$((passed + 1))
  else
    echo "FAIL: $1"
    sed 's/^/    /' "$work/out"
    failed=$((failed + 1))
  fi
}
font_state "font_cache_state.py calls a folder without a cache cold" "font cache COLD: 1 of 1 font folders"
if [ -z "$(ls -A "$fonts/cache")" ]; then
  echo "ok: font_cache_state.py wrote no cache"
  passed=$((passed + 1))
else
  echo "FAIL: font_cache_state.py wrote a cache"
  failed=$((failed + 1))
fi
FONTCONFIG_FILE=$fonts/fonts.conf fc-cache "$fonts/folder"
font_state "font_cache_state.py calls the folder warm once fc-cache wrote its cache" "font cache warm (1 font folders"
# fontconfig keeps the folder's time in whole seconds: the change is dated
# later than the cache, as it would be a moment after.
cp /usr/share/wine/fonts/marlett.ttf "$fonts/folder/"
touch -d "@$(($(date +%s) + 5))" "$fonts/folder"
font_state "font_cache_state.py calls the folder cold again once a font is added" "font cache COLD: 1 of 1 font folders"

echo "bench-smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
