#!/usr/bin/env bash
# The store through the real window when its files are in an odd state, as
# ordinary tools and crashes leave them: the program under a private X
# server (Xvfb), worked with xdotool as a person would, with a private HOME
# and XDG_DATA_HOME (never the user's own hive).
#
#   scripts/desktop-store-stalls.sh [BINARY]
#
# 1. A forecast is made and saved through the window.
# 2. A tool (sqlite3) is killed (SIGKILL) halfway through a transaction that
#    had already written into the file, leaving a hot journal. The window
#    then shows the forecast stored before for that first name and month,
#    pixel for pixel, and a new forecast for the next month is saved; the
#    killed writer's rows are gone, the hive is in rollback mode.
# 3. A tool switches the hive to WAL mode and leaves a write-ahead log of
#    256 MiB beside it, not folded.
#    The window shows the stored forecast at the month pick, and the
#    program's peak memory (VmHWM) stays within USUAL + 64 MiB, USUAL being
#    its peak after the same steps in 2 (reading such a log whole would
#    need more than four times that margin).
#
# The time from the month pick to the digits on screen is printed as a figure
# in both cases, not checked: timing goals belong to the benchmarks
# (scripts/bench.sh). Each check prints ok/FAIL; the last line is
# "stalls: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/checks.sh

binary=${1:-build/test/ui/selvora}
# How far the program's peak memory may rise over its usual peak with a long
# log beside the hive, and the log's size.
memory_margin_kib=$((64 * 1024))
log_mib=256

give_up() { check "$1" false; [ -n "${WORK:-}" ] && [ -f "$WORK/app.log" ] && cat "$WORK/app.log"; checks_summary stalls; exit 1; }

private_work stalls
start_xvfb "$WORK" 1024x768x24 || give_up "Xvfb starts"
mkdir -m 700 "$WORK/home"
export HOME=$WORK/home XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
hive=$XDG_DATA_HOME/selvora/machine-hive.sqlite3

# start_program: the program in a window that has drawn its first frame.
start_program() {
  "$binary" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  drive window || give_up "a Selvora window appears"
  drive await-painted || give_up "the window draws its first frame"
  # Every calendar closed: the forecast calendar's band as it then shows.
  drive grab cal2_top "$WORK/cal2_top.idle.ppm"
}
# drive ACTION...: the window worked from outside (tests/outside/drive.py).
drive() { python3 tests/outside/drive.py x11 "$@"; }
stop_program() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=
}
# Visible windows of the program: the main window only, unless a box is open
# (every calendar must be closed when this is asked).
windows_shown() { xdotool search --onlyvisible --class selvora 2>/dev/null | wc -l; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$APP_PID/status"; }
# The hive as the checks read it: read-only, so that a hot journal beside it
# is never rolled back by the checks themselves (the read fails instead).
hive_sql() { sqlite3 -readonly "$hive" "$@" 2>/dev/null; }
records() { hive_sql "SELECT name FROM forecast ORDER BY name" | tr '\n' ' '; }
record_count() { hive_sql "SELECT count(*) FROM forecast"; }

# pick_stored_month NAME: fills in the birth date and NAME and picks the next
# month; waits (bounded) until the score area shows $WORK/first.ppm and sets
# PICK_MS to the time from the click to that sight, or returns 1.
pick_stored_month() {
  local times
  drive person "$1" && drive open-month || return 1
  # The click and the wait in one process: the figure is from the click on.
  # The second number, what one look at the screen costs, is its resolution.
  times=$(drive pick next_month scores "$WORK/first.ppm") || return 1
  read -r PICK_MS LOOK_MS <<<"$times"
  drive close-month "$WORK/cal2_top.idle.ppm"
}

# --- 1. A forecast saved the ordinary way -----------------------------------
start_program
drive grab scores "$WORK/before.ppm"
drive fill Anna || give_up "the form is filled in with the mouse and keyboard"
drive click calculate
wait_until 20 '[ "$(record_count)" = 1 ]' || give_up "the first forecast is stored"
drive await scores changed "$WORK/before.ppm" >/dev/null || give_up "the first forecast is shown"
drive grab scores "$WORK/first.ppm"
stop_program
echo "stored: $(records)"

# --- 2. Rollback journal, writer killed mid-transaction ----------------------
# A cache of one page makes the 50 new values spill into the file before any
# commit; the tool then kills itself: no commit, no rollback, no clean-up.
# (In a subshell whose errors go nowhere: the shell's note on the killed job.)
(sqlite3 "$hive" "PRAGMA cache_size = 1" "BEGIN" \
  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
   INSERT INTO hive_value(key, fold, name, type, data)
   SELECT (SELECT id FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'), randomblob(8), randomblob(8), 3, zeroblob(3000) FROM n" \
  '.system kill -9 $PPID' >/dev/null; true) 2>/dev/null
journal_bytes=$(stat -c %s "$hive-journal" 2>/dev/null || echo 0)
check "a writer killed in rollback mode left a hot journal ($journal_bytes bytes)" '[ "$journal_bytes" -gt 0 ]'

start_program
check "rollback journal: the forecast stored before is shown, pixel for pixel" pick_stored_month Anna
echo "figure: month pick to digits on screen, hot journal rolled back: ${PICK_MS:-none} ms (load budget 400 ms; one look at the screen takes ${LOOK_MS:-?} ms)"
usual_kib=$(peak_kib)
check "rollback journal: no box besides the window after the pick" '[ "$(windows_shown)" = 1 ]'
# A new forecast, for the month after: its placeholders, the reveal, the save.
drive open-month && drive click next_month && drive close-month "$WORK/cal2_top.idle.ppm"
check "rollback journal: the month after shows the placeholders" drive await scores same "$WORK/before.ppm"
drive click calculate
check "rollback journal: a new forecast is saved" wait_until 20 '[ "$(record_count)" = 2 ]'
echo "stored: $(records)"
check "rollback journal: no box besides the window after the save" '[ "$(windows_shown)" = 1 ]'
stop_program
values=$(hive_sql "SELECT count(*) FROM hive_value")
check "rollback journal: the killed writer's values are gone (values: $values)" '[ "$values" = 2 ]'
check "rollback journal: the hive is in rollback mode" '[ "$(hive_sql "PRAGMA journal_mode")" = delete ]'
check "rollback journal: no journal is left beside the hive" '[ ! -s "$hive-journal" ]'

# --- 3. A long write-ahead log, not folded -----------------------------------
# Each transaction stores 16 MiB and the next removes it again: the log grows,
# the hive's contents stay the same. Each tool run leaves its log unfolded.
log_size() { stat -c %s "$hive-wal" 2>/dev/null || echo 0; }
sqlite3 "$hive" "PRAGMA journal_mode = WAL" >/dev/null
for _ in $(seq 64); do
  [ "$(log_size)" -ge $((log_mib << 20)) ] && break
  sqlite3 "$hive" ".dbconfig no_ckpt_on_close on" "PRAGMA wal_autocheckpoint = 0" "PRAGMA synchronous = OFF" \
    "INSERT INTO hive_value(key, fold, name, type, data) SELECT id, x'46', x'4600', 3, zeroblob(16777216) FROM hive_key WHERE root = 'HKEY_LOCAL_MACHINE'" \
    "DELETE FROM hive_value WHERE fold = x'46'" >/dev/null
done
log_bytes=$(log_size)
# On the disk, as a log left behind is by the time the program next starts:
# the figure below is then the program's, not the write-out of the tool's.
sync "$hive-wal"
check "a log of $log_mib MiB or more lies beside the hive ($((log_bytes >> 20)) MiB)" "[ $log_bytes -ge $((log_mib << 20)) ]"

start_program
check "long log: the stored forecast is shown at the month pick, pixel for pixel" pick_stored_month Anna
echo "figure: month pick to digits on screen, first load beside a $((log_bytes >> 20)) MiB log: ${PICK_MS:-none} ms (load budget 400 ms; one look at the screen takes ${LOOK_MS:-?} ms)"
long_kib=$(peak_kib)
echo "figure: peak memory (VmHWM) after the pick: $((usual_kib / 1024)) MiB usual, $((long_kib / 1024)) MiB beside the long log"
check "long log: peak memory within usual + $((memory_margin_kib / 1024)) MiB" \
  "[ -n '$usual_kib' ] && [ -n '$long_kib' ] && [ $long_kib -le $((usual_kib + memory_margin_kib)) ]"
check "long log: no box besides the window" '[ "$(windows_shown)" = 1 ]'
stop_program
check "long log: folded away after the operation" '[ ! -s "$hive-wal" ]'

checks_summary stalls
