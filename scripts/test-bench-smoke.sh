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

. scripts/lib/display.sh
. scripts/lib/checks.sh

build=${1:-build/test}
bin=$build/bench
# Private folders: no check touches the user's hive.
private_work bench-smoke
work=$WORK
export XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data LC_ALL=C

# logged COMMAND...: runs the command (for up to 60 s) with its output into
# the log, shown when it fails.
logged() {
  timeout 60 "$@" >"$work/out" 2>&1 && return 0
  sed 's/^/    /' "$work/out" | tail -n 20
  return 1
}
has() { grep -q "$1" "$work/out"; }

targets=(bench_spawn bench_startup_selvora bench_startup_bare bench_first_hover bench_store bench_reveal bench_reveal_watch selvora)
# The benchmarks are off in a plain configure: turned on here, in an existing
# tree too (a new one is the test preset's, as the linux leg's).
configure_and_build() {
  if grep -qx 'SELVORA_BENCH:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    : # the test preset's tree has them (and may be running its tests: no new configure)
  elif [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DSELVORA_BENCH=ON || return 1
  else
    cmake --preset test -B "$build" -DSELVORA_BENCH=ON || return 1
  fi
  cmake --build "$build" --target "${targets[@]}"
}
build_logged() {
  configure_and_build >"$work/build.log" 2>&1 && return 0
  tail -n 30 "$work/build.log"
  return 1
}
if ! check "the benchmarks build" build_logged; then
  checks_summary bench-smoke
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
check "bench_startup_selvora shows the window and ends on its first paint" logged "$bin/bench_startup_selvora"
check "bench_startup_bare shows its window and ends on its first paint" logged "$bin/bench_startup_bare"
check "bench_spawn runs both once and reports their ratio" \
  logged bash -c "'$bin/bench_spawn' --runs 1 --warmup 0 selvora='$bin/bench_startup_selvora' bare='$bin/bench_startup_bare' \
    | tee /dev/stderr | grep -q '^ratio selvora/bare time_mean=[0-9][0-9.]* .*user_median=\([0-9][0-9.]*\|n/a\) system_median=\([0-9][0-9.]*\|n/a\) rss_median=[0-9][0-9.]*$'"
check "bench_first_hover opens the birth-date calendar by a pointer move" \
  logged bash -c "'$bin/bench_first_hover' --delay 0 2>/dev/null | tee /dev/stderr | grep -q '^result first_hover delay_ms=0 built_before=[01] shown_ms=[0-9.]*$'"
check "bench_store builds a small hive and runs Load, Save and OpenKey on it, and the operations beside a small log" \
  logged env SELVORA_BENCH_DATA="$work/hives" SELVORA_BENCH_SIZES=10 SELVORA_BENCH_LOG_MIB=1 "$bin/bench_store" --benchmark_min_time=0.01
for b in Load/10 Save/10 OpenKey/10; do
  check "bench_store reported $b" has "^$b/real_time .* records=10$"
done
for b in LoadBesideLog/1 SaveBesideLog/1; do
  check "bench_store reported $b" has "^$b/iterations:5/real_time .* peak_rss_after_MiB=[0-9.]* peak_rss_before_MiB=[0-9.]*$"
done
check "bench_reveal clicks the button and sees the digits painted" \
  logged bash -c "'$bin/bench_reveal' --runs 1 2>/dev/null | tee /dev/stderr | grep -q '^result reveal runs=1 painted_mean_ms=[0-9.]*'"
check "reveal-desktop.sh drives the real window under Xvfb and sees the scores change" \
  logged bash -c "bench/reveal-desktop.sh '$build' 1 | tee /dev/stderr | grep -q '^result reveal_screen runs=1 mean_ms=[0-9.]*$'"

# The Windows start-up programs bench.sh runs under Wine: built beside the
# executable, then run once each, alternately, by bench_spawn in a private
# prefix on a private Xvfb. Each must end by itself on its first paint (a
# program that never does is stopped by the time limit and fails).
. scripts/lib/wine.sh
wine_programs=(bench_wine_selvora bench_wine_bare bench_wine_bare_elements)
build_wine_programs() {
  local exe
  if exe=$(scripts/build-windows.sh 2>"$work/wine-build.log" | tail -n1) && [ -f "$exe" ] &&
    cmake --build "${exe%/ui/*}" --target "${wine_programs[@]}" >>"$work/wine-build.log" 2>&1; then
    wine_bench=${exe%/ui/*}/bench
    return 0
  fi
  tail -n 30 "$work/wine-build.log"
  return 1
}
wine_spawn() {
  local p
  for p in selvora bare bare_elements; do
    wine_launcher "$work/wine-$p" "$wine_bench/bench_wine_$p.exe"
  done
  logged "$bin/bench_spawn" --runs 1 --warmup 0 \
    selvora="$work/wine-selvora" elements="$work/wine-bare_elements" bare="$work/wine-bare"
}
if check "the Windows start-up programs build beside the executable" build_wine_programs; then
  mkdir "$work/wine-x" "$work/wine-prefix"
  if check "a private Xvfb and a new Wine prefix" \
    'start_xvfb "$work/wine-x" 1024x768x24 && new_wine_prefix "$work/wine-prefix" 96'; then
    check "bench_spawn runs the three under Wine, each ending on its first paint" wine_spawn
    for pair in selvora/elements selvora/bare elements/bare; do
      check "bench_spawn reported the ratio $pair" has "^ratio $pair time_mean=[0-9.]* .*rss_median=[0-9.]*$"
    done
    wine_stop
  fi
  kill "$XVFB_PID" 2>/dev/null
  unset DISPLAY
fi

# The font cache state bench.sh prints, on a private fontconfig setup (one
# font folder and its own cache folder): without a cache, with the cache
# fc-cache writes, and with the folder changed after that.
fonts=$work/fonts
mkdir -p "$fonts/folder" "$fonts/cache"
cp /usr/share/wine/fonts/tahoma.ttf "$fonts/folder/"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$fonts/folder" "$fonts/cache" >"$fonts/fonts.conf"
font_state() {  # font_state PATTERN: the script's line matches PATTERN
  logged env FONTCONFIG_FILE="$fonts/fonts.conf" python3 scripts/lib/font_cache_state.py && has "$1"
}
check "font_cache_state.py calls a folder without a cache cold" font_state "font cache COLD: 1 of 1 font folders"
check "font_cache_state.py wrote no cache" '[ -z "$(ls -A "$fonts/cache")" ]'
FONTCONFIG_FILE=$fonts/fonts.conf fc-cache "$fonts/folder"
check "font_cache_state.py calls the folder warm once fc-cache wrote its cache" font_state "font cache warm (1 font folders"
# fontconfig keeps the folder's time in whole seconds: the change is dated
# later than the cache, as it would be a moment after.
cp /usr/share/wine/fonts/marlett.ttf "$fonts/folder/"
touch -d "@$(($(date +%s) + 5))" "$fonts/folder"
check "font_cache_state.py calls the folder cold again once a font is added" font_state "font cache COLD: 1 of 1 font folders"

checks_summary bench-smoke
