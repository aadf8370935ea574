#!/usr/bin/env bash
# Two users of one machine and the machine's hive, through the real window on
# a private X server (Xvfb), worked with xdotool as a person would:
#
#   scripts/desktop-two-users.sh [BINARY]
#
# Makes a throwaway group, two throwaway users (one in the group, one not)
# and a throwaway machine hive folder (setgid, 2775, of that group), the way
# docs/hive.md tells an administrator to make /var/lib/selvora. The real
# /var/lib/selvora is never touched: BINARY must be a build for the tests
# (SELVORA_LEGS, the test preset), which takes the machine's folder from
# SELVORA_TEST_MACHINE_FOLDER; the program as shipped has no such setting.
#
# 1. The member makes a forecast for Anna; it is saved into the machine's
#    hive, a file the group may write and everyone may read.
# 2. The other user picks the same first name and month: the window shows
#    the member's forecast, pixel for pixel. A forecast of the other user's
#    own for the month after ends in an error box, and nothing is stored.
#
# Needs root (it makes and removes the users); without root it says so and
# exits with 77, which the leg counts as skipped. Each check prints ok/FAIL;
# the last line is "two-users: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/checks.sh

binary=$(realpath "${1:-build/test/ui/selvora}")
if [ "$(id -u)" -ne 0 ]; then
  echo "two-users: skipped: needs root to make two throwaway users"
  exit 77
fi

tag=$$
group=selvora-t$tag
member=selvora-m$tag
other=selvora-o$tag
machine_parent=
end_two_users() {
  end_private_work
  userdel "$member" 2>/dev/null
  userdel "$other" 2>/dev/null
  groupdel "$group" 2>/dev/null
  [ -n "$machine_parent" ] && rm -rf "$machine_parent"
}

give_up() { check "$1" false; [ -n "${WORK:-}" ] && cat "$WORK"/app-*.log 2>/dev/null; checks_summary two-users; exit 1; }

private_work two-users
trap end_two_users EXIT
groupadd "$group" || give_up "a throwaway group is made"
useradd -M -N -g nogroup -G "$group" -d /nonexistent -s /usr/sbin/nologin "$member" || give_up "the member is made"
useradd -M -N -g nogroup -d /nonexistent -s /usr/sbin/nologin "$other" || give_up "the other user is made"
machine_parent=$(mktemp -d /tmp/selvora-machine-XXXXXX)
chmod 755 "$machine_parent"
folder=$machine_parent/selvora
install -d -m 2775 -g "$group" "$folder"
hive=$folder/machine-hive.sqlite3

start_xvfb "$WORK" 1024x768x24 || give_up "Xvfb starts"
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi

# as USER COMMAND...: the command as that user (in place of this shell, so
# run it in the background), with a runtime folder of its own and the
# machine folder of this run.
as() {
  local user=$1 runtime=$machine_parent/run-$1
  shift
  exec setpriv --reuid="$user" --regid=nogroup --init-groups --reset-env \
    env DISPLAY="$DISPLAY" HOME=/nonexistent XDG_RUNTIME_DIR="$runtime" LC_ALL="${LC_ALL:-C.UTF-8}" \
    SELVORA_TEST_MACHINE_FOLDER="$folder" "$@"
}
drive() { python3 tests/outside/drive.py x11 "$@"; }
start_program() {  # USER: the program as that user, drawn
  install -d -m 700 -o "$1" "$machine_parent/run-$1"
  as "$1" "$binary" >"$WORK/app-$1.log" 2>&1 &
  APP_PID=$!
  drive window || give_up "a Selvora window of $1 appears"
  drive await-painted || give_up "the window of $1 draws its first frame"
  drive grab cal2_top "$WORK/cal2_top.idle.ppm"
}
stop_program() { kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; APP_PID=; }
windows_shown() { xdotool search --onlyvisible --class selvora 2>/dev/null | wc -l; }
record_count() { sqlite3 -readonly "$hive" "SELECT count(*) FROM forecast" 2>/dev/null; }

# --- 1. The member saves ----------------------------------------------------
start_program "$member"
drive grab scores "$WORK/before.ppm"
drive fill Anna || give_up "the member fills in the form"
drive click calculate
check "the member's forecast is stored in the machine's hive" wait_until 20 '[ "$(record_count)" = 1 ]'
drive await scores changed "$WORK/before.ppm" >/dev/null || give_up "the member's forecast is shown"
drive grab scores "$WORK/first.ppm"
stop_program
check "the hive may be written by the group and read by everyone (0664, group $group)" \
  '[ "$(stat -c %a:%G "$hive")" = "664:$group" ]'

# --- 2. The other user sees it and cannot save --------------------------------
start_program "$other"
drive person Anna && drive open-month || give_up "the other user fills in the form"
check "the other user sees the member's forecast, pixel for pixel" drive pick next_month scores "$WORK/first.ppm"
drive close-month "$WORK/cal2_top.idle.ppm"
check "no box besides the window after the pick" '[ "$(windows_shown)" = 1 ]'
drive open-month && drive click next_month && drive close-month "$WORK/cal2_top.idle.ppm"
check "the month after shows the placeholders" drive await scores same "$WORK/before.ppm"
drive click calculate
check "the other user's save ends in an error box" wait_until 20 '[ "$(windows_shown)" = 2 ]'
check "nothing of the other user is stored" '[ "$(record_count)" = 1 ]'
stop_program

[ "$CHECKS_FAILED" -eq 0 ] || cat "$WORK"/app-*.log
checks_summary two-users
