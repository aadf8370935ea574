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
#   WINE_RUNS      starts of the Windows executable under Wine (default 10, about a second each)
#   WINE_STARTUP_RUNS  alternating starts of the Windows program and the bare Win32 window
#                  under Wine, ended on their first paint (default 20 each, about half a second each)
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
. scripts/lib/wine.sh
export LC_ALL=C

scripts/setup.sh test || exit 1

build=build/bench
startup_runs=${STARTUP_RUNS:-30}
hover_runs=${HOVER_RUNS:-9}
store_min_time=${STORE_MIN_TIME:-0.5}
reveal_runs=${REVEAL_RUNS:-3}
screen_runs=${SCREEN_RUNS:-2}
wine_runs=${WINE_RUNS:-10}
wine_startup_runs=${WINE_STARTUP_RUNS:-20}

cmake --preset bench >/dev/null || exit 1
cmake --build "$build" || exit 1
bin=$build/bench

private_work bench
export XDG_RUNTIME_DIR=$WORK XDG_DATA_HOME=$WORK/data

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
# What the disk under the hives costs: 200 synchronous 4 KiB writes, as one
# flush of a commit is.
mkdir -p build/bench-data
dsync=$(dd if=/dev/zero of=build/bench-data/dsync.tmp bs=4k count=200 oflag=dsync 2>&1 |
  sed -nE 's/.* copied, ([0-9.e+-]+) s,.*/\1/p')
rm -f build/bench-data/dsync.tmp
echo "disk: one 4 KiB synchronous write (dd oflag=dsync) $(awk -v s="$dsync" 'BEGIN { printf "%.2f", s * 1000 / 200 }') ms"
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Machine: what the start-up figures depend on -----------------------------------
# A start-up ratio from another machine is read against BENCHMARKS.md with these
# lines. The instruction counts (callgrind) do not move with the machine's load
# or speed: equal counts mean both machines ran the same code, and a ratio that
# still differs comes from how fast the machine runs it (processor, kernel,
# hypervisor), which the user / system split of the processor time shows.
# Valgrind's virtual processor has no AVX-512, so the counts are those of the
# AVX2 code paths whatever the processor offers.
cpuinfo() { grep -m1 "^$1[[:space:]]*:" /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'; }
machine_flags=" $(cpuinfo flags) "
flags_present=() flags_absent=()
# What Qt's drawing and text code and the C library's string functions pick
# their code paths by at run time.
for f in sse2 sse4_1 sse4_2 popcnt avx avx2 fma bmi2 f16c aes sha_ni avx512f avx512bw avx512vl avx512_vbmi2 vaes; do
  case $machine_flags in
    *" $f "*) flags_present+=("$f") ;;
    *) flags_absent+=("$f") ;;
  esac
done
case $machine_flags in *" hypervisor "*) virtual="virtual machine" ;; *) virtual="no hypervisor" ;; esac
echo "processor: $(cpuinfo 'model name'), family $(cpuinfo 'cpu family') model $(cpuinfo model)" \
  "stepping $(cpuinfo stepping), $virtual; flags: ${flags_present[*]}; absent: ${flags_absent[*]:-none}"
echo "kernel entry (meltdown): $(cat /sys/devices/system/cpu/vulnerabilities/meltdown 2>/dev/null || echo unknown)"
python3 scripts/lib/font_cache_state.py 2>/dev/null || echo "fontconfig: state unknown (python3 missing)"
echo "fonts fontconfig knows: $(fc-list 2>/dev/null | wc -l)"

# startup_instructions PLATFORM: instructions of one start of each program to
# its first paint (callgrind, all threads), and their ratio as a row, held
# against 1.15.
startup_instructions() {
  local platform=$1 p n counts=()
  if ! command -v valgrind >/dev/null; then
    row "instructions selvora/bare ($platform)" "<= 1.15" "valgrind missing" "MISSES"
    return
  fi
  for p in selvora bare; do
    n=$(valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" "$bin/bench_startup_$p" 2>&1 |
      sed -nE 's/.*Collected : ([0-9]+).*/\1/p')
    counts+=("${n:-0}")
  done
  echo "instructions to the first paint ($platform, callgrind): selvora ${counts[0]}, bare ${counts[1]}"
  row "instructions selvora/bare ($platform)" "<= 1.15" \
    "$(awk -v s="${counts[0]}" -v b="${counts[1]}" 'BEGIN { if (s > 0 && b > 0) printf "%.3f (%.1f M / %.1f M)", s / b, s / 1e6, b / 1e6; else print "failed to run" }')" \
    "$(verdict "$(awk -v s="${counts[0]}" -v b="${counts[1]}" 'BEGIN { print (s > 0 && b > 0 && s / b <= 1.15) }')")"
}
# --- end of the machine ------------------------------------------------------------

# --- Start-up ------------------------------------------------------------------
# startup PLATFORM TIME_GOAL: time and memory (goal 1.10) against the bare window.
startup() {
  local platform=$1 time_goal=$2 out
  echo
  echo "=== start-up, $platform: $startup_runs alternating runs each ==="
  out=$("$bin/bench_spawn" --runs "$startup_runs" --warmup 3 selvora="$bin/bench_startup_selvora" \
    bare="$bin/bench_startup_bare") || {
    echo "$out"
    row "start-up time selvora/bare ($platform)" "<= $time_goal" "failed to run" "MISSES"
    return
  }
  echo "$out"
  startup_rows "start-up" "$platform" "$out" "" selvora bare "$time_goal" 1.10
}

# startup_rows PREFIX PLATFORM OUTPUT MEMORY_NOTE [A [B [GOAL [MEMORY_GOAL]]]]
#   The time and memory rows of the comparison A/B (selvora/bare unless
#   given) from bench_spawn's OUTPUT ("PREFIX time A/B (PLATFORM)", goal
#   GOAL, 1.15 unless given, and MEMORY_GOAL, GOAL unless given; "none"
#   makes rows without a verdict); a ratio that is missing shows as "failed"
#   and misses.
startup_rows() {
  local prefix=$1 platform=$2 out=$3 note=$4 a=${5:-selvora} b=${6:-bare} goal=${7:-1.15} ratio ra rb t m
  local memory_goal=${8:-$goal}
  ratio=$(grep "^ratio $a/$b " <<<"$out")
  ra=$(grep "^result $a " <<<"$out")
  rb=$(grep "^result $b " <<<"$out")
  t=$(field time_median "$ratio")
  m=$(field rss_median "$ratio")
  ratio_row "$prefix time $a/$b ($platform)" "$goal" "$t" \
    "($(field time_median_ms "$ra") / $(field time_median_ms "$rb") ms; min $(field time_min "$ratio"), CPU $(field cpu_median "$ratio"): user $(field user_median "$ratio"), system $(field system_median "$ratio"))"
  ratio_row "$prefix memory $a/$b ($platform)" "$memory_goal" "$m" \
    "($(field rss_median_mib "$ra") / $(field rss_median_mib "$rb") MiB$note)"
}

# ratio_row NAME GOAL RATIO DETAIL: a ratio's row, held against GOAL unless
# that is "none".
ratio_row() {
  local name=$1 goal=$2 r=$3 detail=$4
  if [ "$goal" = none ]; then
    row "$name" "none set" "${r:-failed} $detail" "-"
  else
    row "$name" "<= $goal" "${r:-failed} $detail" \
      "$(verdict "$(awk -v r="${r:-NaN}" -v g="$goal" 'BEGIN { print (r != "NaN" && r + 0 <= g + 0) }')")"
  fi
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

QT_QPA_PLATFORM=offscreen startup offscreen 1.15
QT_QPA_PLATFORM=offscreen startup_instructions offscreen  # machine block above
QT_QPA_PLATFORM=offscreen first_hover offscreen 300 "after idle"
QT_QPA_PLATFORM=offscreen first_hover offscreen 0 "before idle"

# A private X server on a free display; it names the display once it is ready.
if ! start_xvfb "$WORK" 1024x768x24; then
  echo "bench: Xvfb did not start"
  exit 1
fi
display=$DISPLAY
DISPLAY=$display QT_QPA_PLATFORM=xcb startup Xvfb 1.10
DISPLAY=$display QT_QPA_PLATFORM=xcb startup_instructions Xvfb  # machine block above
DISPLAY=$display QT_QPA_PLATFORM=xcb first_hover Xvfb 300 "after idle"
DISPLAY=$display QT_QPA_PLATFORM=xcb first_hover Xvfb 0 "before idle"

# --- Store ---------------------------------------------------------------------
echo
echo "=== store: Load, Save, OpenKey and CheckedOpen on hives of 10, 10,000 and 1,000,000 records ==="
SELVORA_BENCH_DATA=build/bench-data SELVORA_BENCH_LOG_MIB=0 "$bin/bench_store" --benchmark_min_time="$store_min_time" \
  --benchmark_out="$WORK/store.csv" --benchmark_out_format=csv
store() {  # real time in microseconds of one benchmark, from the CSV
  awk -F, -v name="\"$1/real_time\"" '$1 == name { printf "%.0f", $3 }' "$WORK/store.csv"
}
store_cpu() {
  awk -F, -v name="\"$1/real_time\"" '$1 == name { printf "%.0f", $4 }' "$WORK/store.csv"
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
echo "CheckedOpen (the same with the full page check, a session's first open): 10: $(store CheckedOpen/10) us," \
  "10,000: $(store CheckedOpen/10000) us, 1,000,000: $(store CheckedOpen/1000000) us"

# The first operation after a long write-ahead log that was not folded (a copy
# killed after many saves, or another program keeping the log): the log
# check, SQLite's own reading of the log, the fold. Run on its own, on the
# 10-record hive only, so that its peak memory is not set by building the
# big hives.
echo
echo "=== store beside a long log: the first Load and Save, and the log check alone, logs of 256 and 1,024 MiB ==="
SELVORA_BENCH_DATA=build/bench-data SELVORA_BENCH_SIZES=10 "$bin/bench_store" --benchmark_filter='Log' \
  --benchmark_out="$WORK/store-log.csv" --benchmark_out_format=csv
log_field() {  # FIELD of one benchmark from the CSV: real_time, cpu_time (ms) or a counter (MiB)
  awk -F, -v name="\"$1/iterations:5/real_time\"" -v field="$2" '
    /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i } next }
    $1 == name { printf "%.0f", $(col[field]) }' "$WORK/store-log.csv"
}
for mib in 256 1024; do
  for op in Load:400 Save:1000; do
    budget=${op#*:}
    op=${op%:*}
    ms=$(log_field "${op}BesideLog/$mib" real_time)
    [ -z "$ms" ] && ms=NaN
    row "store first $op beside a $mib MiB log" "< $budget ms" \
      "$ms ms (CPU $(log_field "${op}BesideLog/$mib" cpu_time) ms, log check $(log_field "CheckLog/$mib" real_time) ms)" \
      "$(verdict "$(awk -v t="$ms" -v b="$budget" 'BEGIN { print (t + 0 < b && t != "NaN") }')")"
  done
done
# Peak memory: what the whole run beside the longest log added to the peak
# the process had before it.
before=$(log_field LoadBesideLog/256 peak_rss_before_MiB)
after=$(log_field CheckLog/1024 peak_rss_after_MiB)
row "store peak memory beside logs up to 1,024 MiB" "< 64 MiB added" "${before:-NaN} MiB before, ${after:-NaN} MiB after" \
  "$(verdict "$(awk -v a="${after:-NaN}" -v b="${before:-NaN}" 'BEGIN { print (a != "NaN" && b != "NaN" && a - b < 64) }')")"

# --- Reveal --------------------------------------------------------------------
# reveal HOW RUNS FIELD FIGURE COMMAND...: runs one way of timing the reveal,
# shows what it prints, and adds the row FIGURE from FIELD of its result line.
reveal() {
  local how=$1 runs=$2 key=$3 figure=$4 out ms
  shift 4
  echo
  echo "=== reveal under Xvfb, $how: $runs runs ==="
  out=$("$@")
  echo "$out"
  ms=$(field "$key" "$(grep '^result' <<<"$out")")
  row "$figure" "10000 +- 100 ms" "${ms:-failed} ms (mean of $runs)" "$(reveal_verdict "${ms:-0}")"
}
# Qt's own chatter on stderr is not shown.
inside() { DISPLAY=$display QT_QPA_PLATFORM=xcb "$bin/bench_reveal" --runs "$reveal_runs" 2>/dev/null; }
reveal "from inside the program" "$reveal_runs" painted_mean_ms "reveal, click to digits painted (Xvfb)" inside
reveal "on screen through xdotool" "$screen_runs" mean_ms "reveal, click to scores on screen (Xvfb)" \
  bench/reveal-desktop.sh "$build" "$screen_runs"

# --- Windows executable under Wine ----------------------------------------------
# Its size, and its start-up under Wine on the private Xvfb, with a warm
# wineserver: a fresh prefix at 96 dpi whose server is kept running
# (`wineserver -p`) and has seen the program start twice before the runs are
# timed.
#   - Against the floor: the program built with bench/wine_quit_on_first_paint.cpp
#     (bench_wine_selvora.exe) and a bare Win32 window of the same client size
#     with a menu bar of two menus and the same manifest (bench_wine_bare.exe),
#     and that window with the program's native elements in it and nothing of
#     ours (bench_wine_bare_elements.exe), all three ending once their first
#     paint is done, run alternately by
#     bench_spawn as the Linux start-up is: wall time from fork to exit, and
#     the Wine process's peak resident memory (ru_maxrss of `wine64 X.exe`,
#     which becomes the Windows process).
#   - From outside: bench_wine_first_paint times, from just before the fork of
#     `wine64 selvora.exe`, the main window's mapping and its first paint on the
#     screen (the legend line drawn on the form background), and when its
#     picture last changed (everything drawn).
windows_under_wine() {
  echo
  echo "=== Windows executable under Wine: size, start-up against a bare Win32 window, empty and with the same elements" \
    "($wine_startup_runs alternating runs each), start-up seen on screen ($wine_runs runs) ==="
  local exe size resources out result winbench
  exe=$(scripts/build-windows.sh 2>/dev/null | tail -n1)
  if [ ! -f "$exe" ] || [ ! -x "$bin/bench_wine_first_paint" ]; then
    row "Windows executable size" "<= 640 KiB" "not built" "MISSES"
    row "Windows start-up time selvora/bare (Wine)" "<= 1.15" "not built" "MISSES"
    return
  fi
  size=$(stat -c %s "$exe")
  resources=$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$2 == ".rsrc" { print $3 }')
  resources=$((16#${resources:-0}))
  echo "$exe: $size bytes, of which resources (pictures, icon, manifest, version) $resources bytes"
  row "Windows executable size" "<= 640 KiB" \
    "$(awk -v s="$size" -v r="$resources" 'BEGIN { printf "%.0f KiB (%d bytes; resources %.0f KiB, code and data %.0f KiB)", s / 1024, s, r / 1024, (s - r) / 1024 }')" \
    "$(verdict "$(awk -v s="$size" 'BEGIN { print (s <= 640 * 1024) }')")"
  # The three start-up programs, built beside the executable and as it is
  # (Release, stripped).
  winbench=$(dirname "$(dirname "$exe")")
  cmake --build "$winbench" --target bench_wine_selvora bench_wine_bare bench_wine_bare_elements -- -j2 >/dev/null
  mkdir "$WORK/wine-prefix"
  if ! new_wine_prefix "$WORK/wine-prefix" 96 >/dev/null; then
    row "Windows start-up time selvora/bare (Wine)" "<= 1.15" "no Wine prefix" "MISSES"
    return
  fi
  "$WINESERVER" -p
  local program
  if [ -f "$winbench/bench/bench_wine_selvora.exe" ] && [ -f "$winbench/bench/bench_wine_bare.exe" ] &&
    [ -f "$winbench/bench/bench_wine_bare_elements.exe" ]; then
    for program in selvora bare bare_elements; do
      wine_launcher "$WORK/$program" "$winbench/bench/bench_wine_$program.exe"
    done
    out=$(DISPLAY=$display "$bin/bench_spawn" --runs "$wine_startup_runs" --warmup 2 \
      selvora="$WORK/selvora" elements="$WORK/bare_elements" bare="$WORK/bare")
    echo "$out"
    startup_rows "Windows start-up" "Wine" "$out" ", peak resident"
    # What the program adds to the native elements it shows, and what those
    # elements alone cost over the bare window: no goal for the latter, it is
    # the price of the native controls under Wine.
    startup_rows "Windows start-up" "Wine" "$out" ", peak resident" selvora elements
    startup_rows "Windows start-up" "Wine" "$out" ", peak resident" elements bare none
  else
    row "Windows start-up time selvora/bare (Wine)" "<= 1.15" "not built" "MISSES"
  fi
  out=$(DISPLAY=$display "$bin/bench_wine_first_paint" --runs "$wine_runs" --warmup 2 "$WINE64" "$exe")
  echo "$out"
  "$WINESERVER" -k
  "$WINESERVER" -w
  result=$(grep '^result' <<<"$out")
  if [ -z "$result" ]; then
    row "Windows start to first paint (Wine, warm)" "none set" "failed to run" "-"
    return
  fi
  row "Windows start to first paint (Wine, warm)" "none set" \
    "$(field painted_median_ms "$result") ms median, min $(field painted_min_ms "$result") (mapped $(field mapped_median_ms "$result"), all drawn $(field settled_median_ms "$result"))" "-"
}
windows_under_wine
# --- end of the Windows executable under Wine ------------------------------------

echo
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-40s | %-16s | %-58s | %s\n' figure goal measured verdict
printf '%s\n' "-----------------------------------------+------------------+------------------------------------------------------------+--------"
printf '%s\n' "${rows[@]}"
