#!/usr/bin/env bash
# Reproduces every figure in BENCHMARKS.md: builds Release into build/bench,
# runs the benchmarks and prints one table of figures against their goals.
#
#   scripts/bench.sh
#
# Environment (all optional):
#   STARTUP_RUNS   runs of each start-up program per platform (default 30)
#   HOVER_RUNS     first-hover runs per platform and case (default 9)
#   STORE_MIN_TIME Google Benchmark's --benchmark_min_time for the store (default 0.5)
#   REVEAL_RUNS    reveals measured from inside the program (default 3, ten seconds each)
#   SCREEN_RUNS    reveals measured on screen through xdotool (default 2, about fifteen seconds each)
#
# Start-up runs alternate between the two programs (bench_spawn), so drifts in
# the machine's load hit both alike; the goal is judged on the medians, and
# the ratios of the fastest runs and of processor time are shown beside them.
# The 1,000,000-record hive is built once into build/bench-data (about a
# minute) and reused. Nothing touches the user's own hive: every program runs
# with a private XDG_DATA_HOME. The start-up and reveal figures under X run on
# a private Xvfb display. Exits 0 when the figures were measured, whether or
# not they meet their goals; the table says which do.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
export LC_ALL=C

scripts/setup.sh test || exit 1

build=build/bench
startup_runs=${STARTUP_RUNS:-30}
hover_runs=${HOVER_RUNS:-9}
store_min_time=${STORE_MIN_TIME:-0.5}
reveal_runs=${REVEAL_RUNS:-3}
screen_runs=${SCREEN_RUNS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build "$build" || exit 1
bin=$build/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-bench-XXXXXX")
chmod 700 "$work"
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data

rows=()
row() { rows+=("$(printf '%-40s | %-16s | %-58s | %s' "$1" "$2" "$3" "$4")"); }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "meets" : "MISSES") }'; }
# The reveal's goal: 10 s, give or take 0.1 s.
reveal_verdict() { verdict "$(awk -v t="$1" 'BEGIN { d = t - 10000; if (d < 0) d = -d; print (t > 0 && d <= 100) }')"; }
field() { sed -nE "s/.*[ ]$1=([0-9.]+).*/\\1/p" <<<"$2" | head -n1; }

echo "=== machine ==="
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
mem=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null)
sqlite=$(sqlite3 --version 2>/dev/null | cut -d' ' -f1)
echo "nproc $(nproc), CPU $cpu, memory $mem, Qt $qt, SQLite $sqlite, $(uname -sr)"
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Start-up ------------------------------------------------------------------
startup() {
  local platform=$1 out
  echo
  echo "=== start-up, $platform: $startup_runs alternating runs each ==="
  out=$("$bin/bench_spawn" --runs "$startup_runs" --warmup 3 selvora="$bin/bench_startup_selvora" \
    bare="$bin/bench_startup_bare") || {
    echo "$out"
    row "start-up time selvora/bare ($platform)" "<= 1.15" "failed to run" "MISSES"
    return
  }
  echo "$out"
  local ratio sel bare t m
  ratio=$(grep '^ratio' <<<"$out")
  sel=$(grep '^result selvora' <<<"$out")
  bare=$(grep '^result bare' <<<"$out")
  t=$(field time_median "$ratio")
  m=$(field rss_median "$ratio")
  row "start-up time selvora/bare ($platform)" "<= 1.15" \
    "$t ($(field time_median_ms "$sel") / $(field time_median_ms "$bare") ms; min $(field time_min "$ratio"), CPU $(field cpu_median "$ratio"))" \
    "$(verdict "$(awk -v r="$t" 'BEGIN { print (r <= 1.15) }')")"
  row "start-up memory selvora/bare ($platform)" "<= 1.15" \
    "$m ($(field rss_median_mib "$sel") / $(field rss_median_mib "$bare") MiB)" \
    "$(verdict "$(awk -v r="$m" 'BEGIN { print (r <= 1.15) }')")"
}

# The first hover over the birth-date field to its calendar on screen, once
# per process: after the window's idle time (the calendars are built then)
# and at once after the first frame (built on the spot). One frame is 16.7 ms.
first_hover() {
  local platform=$1 delay=$2 label=$3 ms=() out i median
  for i in $(seq "$hover_runs"); do
    out=$("$bin/bench_first_hover" --delay "$delay" 2>/dev/null) || continue
    ms+=("$(field shown_ms "$out")")
  done
  median=$(printf '%s\n' "${ms[@]}" | sort -n | awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }')
  row "first hover to calendar, $label ($platform)" "<= 16.7 ms" "${median:-failed} ms (median of ${#ms[@]})" \
    "$(verdict "$(awk -v t="${median:-NaN}" 'BEGIN { print (t != "NaN" && t + 0 <= 16.7) }')")"
}

QT_QPA_PLATFORM=offscreen startup offscreen
QT_QPA_PLATFORM=offscreen first_hover offscreen 300 "after idle"
QT_QPA_PLATFORM=offscreen first_hover offscreen 0 "before idle"

# A private X server on a free display; it names the display once it is ready.
start_xvfb "$work" 1024x768x24
started=$?
xvfb=$XVFB_PID
if [ "$started" -ne 0 ]; then
  echo "bench: Xvfb did not start"
  exit 1
fi
display=$DISPLAY
DISPLAY=$display QT_QPA_PLATFORM=xcb startup Xvfb
DISPLAY=$display QT_QPA_PLATFORM=xcb first_hover Xvfb 300 "after idle"
DISPLAY=$display QT_QPA_PLATFORM=xcb first_hover Xvfb 0 "before idle"

# --- Store ---------------------------------------------------------------------
echo
echo "=== store: Load and Save on hives of 10, 10,000 and 1,000,000 records ==="
mkdir -p build/bench-data
SELVORA_BENCH_DATA=build/bench-data "$bin/bench_store" --benchmark_min_time="$store_min_time" \
  --benchmark_out="$work/store.csv" --benchmark_out_format=csv
store() {  # real time in microseconds of one benchmark, from the CSV
  awk -F, -v name="\"$1/real_time\"" '$1 == name { printf "%.0f", $3 }' "$work/store.csv"
}
store_cpu() {
  awk -F, -v name="\"$1/real_time\"" '$1 == name { printf "%.0f", $4 }' "$work/store.csv"
}
for op in Load Save; do
  for n in 10 10000 1000000; do
    us=$(store "$op/$n")
    [ -z "$us" ] && us=NaN
    row "store $op, $n records" "< 1000 us" "$us us (CPU $(store_cpu "$op/$n") us)" \
      "$(verdict "$(awk -v t="$us" 'BEGIN { print (t + 0 < 1000 && t != "NaN") }')")"
  done
  r=$(awk -v a="$(store "$op/1000000")" -v b="$(store "$op/10")" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "NaN" }')
  row "store $op, 1,000,000 / 10 records" "<= 1.5" "$r" "$(verdict "$(awk -v r="$r" 'BEGIN { print (r + 0 <= 1.5 && r != "NaN") }')")"
done
echo "OpenKey (open and release only, no read or write): 10: $(store OpenKey/10) us, 10,000: $(store OpenKey/10000) us," \
  "1,000,000: $(store OpenKey/1000000) us"

# --- Reveal --------------------------------------------------------------------
echo
echo "=== reveal under Xvfb, from inside the program: $reveal_runs runs ==="
out=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$bin/bench_reveal" --runs "$reveal_runs" 2>/dev/null)
echo "$out"
ms=$(field painted_mean_ms "$(grep '^result' <<<"$out")")
row "reveal, click to digits painted (Xvfb)" "10000 +- 100 ms" "${ms:-failed} ms (mean of $reveal_runs)" \
  "$(reveal_verdict "${ms:-0}")"

echo
echo "=== reveal under Xvfb, on screen through xdotool: $screen_runs runs ==="
out=$(bench/reveal-desktop.sh "$build" "$screen_runs")
echo "$out"
ms=$(field mean_ms "$(grep '^result' <<<"$out")")
row "reveal, click to scores on screen (Xvfb)" "10000 +- 100 ms" "${ms:-failed} ms (mean of $screen_runs)" \
  "$(reveal_verdict "${ms:-0}")"

echo
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-40s | %-16s | %-58s | %s\n' figure goal measured verdict
printf '%s\n' "-----------------------------------------+------------------+------------------------------------------------------------+--------"
printf '%s\n' "${rows[@]}"
