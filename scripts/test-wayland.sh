#!/usr/bin/env bash
# The Wayland leg: the real Selvora program, Qt's wayland platform, on a real
# compositor (Debian's Weston 10, headless, pixman renderer, desktop shell).
# Pointer and keyboard events enter through a seat of the compositor (the
# selvora-input module, tests/wayland/input_module.c) and reach the program
# along Weston's own input path; what the program shows is read back from the
# compositor's output with weston-screenshooter. Nothing is synthesised
# inside the program.
#
#   scripts/test-wayland.sh [BINARY]
#
# Without BINARY it builds the selvora target: in build/test when the linux
# leg has configured it, else in build/wayland. Each check prints ok/FAIL;
# the last line is "wayland: N passed, N failed".
#
# Skips (0 passed, 0 failed, exit 0, the reason on a SKIP line) when the
# machine lacks Weston, its development files, Qt's wayland plugin or the
# image tools; a compositor that is there but does not start is a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/weston.sh

started_at=$(date +%s%N)
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

passed=0
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; passed=$((passed + 1)); else echo "FAIL: $1"; failed=$((failed + 1)); fi
}
finish() {
  echo "wayland: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
give_up() {
  echo "FAIL: $1"
  failed=$((failed + 1))
  finish
}

missing=()
for p in weston libweston-10-dev qt6-wayland imagemagick sqlite3 pkg-config; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: the Wayland leg needs ${missing[*]} (scripts/setup.sh test installs them)"
  finish
fi

binary=${1:-}
if [ -z "$binary" ]; then
  if [ -f build/test/build.ninja ]; then
    dir=build/test
  else
    dir=build/wayland
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSELVORA_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null || give_up "configure $dir"
  fi
  cmake --build "$dir" --target selvora >/dev/null || give_up "build the selvora target in $dir"
  binary=$dir/ui/selvora
fi
[ -x "$binary" ] || give_up "no program at $binary"
module=build/wayland/weston/selvora-input.so
build_weston_module "$module" || give_up "build the Weston input module"

work=$(mktemp -d "${TMPDIR:-/tmp}/selvora-wayland-XXXXXX")
WESTON_PID=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_weston "$work" "$PWD/$module" 1024 768 || give_up "Weston did not start"
echo "weston: $(weston --version 2>&1), headless, pixman renderer, desktop shell"

mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=wayland
unset DISPLAY
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
app_id=io.github.selvora.Selvora
hive=$XDG_DATA_HOME/selvora/machine-hive.sqlite3

# The main window as the compositor has it: the surface's place (chosen by
# the shell) and size, Qt's own decoration included.
win_x='' win_y='' win_w='' win_h='' margin=''
find_window() {
  local line
  line=$(wl_cmd list | grep -m1 " app_id=$app_id ") || return 1
  read -r _ win_x win_y win_w win_h _ <<<"$line"
  # The form's client area (726 x 658 at 96 dpi, scale 1) sits at the bottom
  # of the surface, below the menu bar, inside a decoration frame as wide
  # at the bottom as at the sides.
  margin=$(((win_w - 726) / 2))
  [ "$margin" -ge 0 ] && [ "$margin" -le 16 ]
}
# Client coordinates of the form to the compositor's global coordinates.
gx() { echo $((win_x + margin + $1)); }
gy() { echo $((win_y + win_h - margin - 658 + $1)); }
region() { echo "${3}x${4}+$(gx "$1")+$(gy "$2")"; }
# The pointer, in client coordinates. move glides there in steps of at most
# 8 pixels, as a mouse does, so it crosses whatever lies on the way; jump
# puts it there at once (as a tablet pen can), crossing nothing.
ptr_x=0 ptr_y=0
jump() {
  wl_cmd move "$(gx "$1")" "$(gy "$2")" >/dev/null
  ptr_x=$1 ptr_y=$2
  sleep 0.1
}
move() {
  local dx=$(($1 - ptr_x)) dy=$(($2 - ptr_y)) steps i
  steps=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 8 + 1))
  for ((i = 1; i <= steps; i++)); do
    wl_cmd move $((win_x + margin + ptr_x + dx * i / steps)) \
      $((win_y + win_h - margin - 658 + ptr_y + dy * i / steps)) >/dev/null
  done
  ptr_x=$1 ptr_y=$2
  sleep 0.1
}
click() { move "$1" "$2"; wl_cmd down >/dev/null; wl_cmd up >/dev/null; sleep 0.2; }

# Differing pixels of two screenshots inside one region (a geometry).
differing() { compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1 | awk '{ printf "%d", $1 }'; }
# wait_for REF GEOMETRY same|changed OUT: screenshots into OUT until the
# region matches REF exactly (same) or not (changed), for up to 3 s; the last
# count of differing pixels is left in AE.
AE=
wait_for() {
  local ref=$1 geometry=$2 want=$3 out=$4
  for _ in $(seq 10); do
    wl_shot "$out" || { AE=error; sleep 0.2; continue; }
    AE=$(differing "$ref" "$out" "$geometry")
    if [ "$want" = same ] && [ "$AE" = 0 ]; then return 0; fi
    if [ "$want" = changed ] && [ "$AE" != 0 ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# launch: starts the program and waits until the shell has mapped its
# window, which on Wayland needs the first frame's buffer committed.
launch() {
  launched_at=$(date +%s%N)
  "$binary" >"$work/app.log" 2>&1 &
  app=$!
  for _ in $(seq 100); do
    find_window && return 0
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
  done
  return 1
}
# await_end: waits up to 5 s for the program to end; its exit status (or
# "still running") is left in STATUS.
STATUS=
await_end() {
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then STATUS="still running"; return; fi
  wait "$app"
  STATUS=$?
  app=
}

wl_shot "$work/desktop.png" || give_up "weston-screenshooter took no screenshot"

# --- Start and first frame ---------------------------------------------------
launch
mapped=$?
map_ms=$(ms_since "$launched_at")
if [ "$mapped" -ne 0 ]; then
  echo "--- program output"; cat "$work/app.log"
  echo "--- windows on the compositor"; wl_cmd list
  give_up "no window with app id $app_id (and a 726-wide client area) was mapped on the compositor"
fi
echo "time: window mapped ${map_ms} ms after start; shell placed it at $win_x,$win_y (${win_w}x${win_h})"
echo "title as the compositor has it: '$(wl_cmd list | grep -m1 " app_id=$app_id " | sed 's/.* title=//')'"
check "the program starts and the shell maps its window (app id $app_id)" true
client=$(region 0 0 726 658)
if wait_for "$work/desktop.png" "$client" changed "$work/first.png"; then :; fi
painted=$AE
# The window's face, at a spot of bare background: light grey, not an empty
# (black or transparent) buffer.
face=$(convert "$work/first.png[1x1+$(gx 300)+$(gy 520)]" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null)
check "its first frame is on the compositor's output ($painted of $((726 * 658)) client pixels differ from the bare desktop; face $face)" \
  '[ "$painted" -gt $((726 * 658 * 9 / 10)) ] && read -r r g b <<<"$face" && [ "$r" -gt 180 ] && [ "$g" -gt 180 ] && [ "$b" -gt 180 ]'

# --- Hover calendars -----------------------------------------------------------
jump 300 520                  # into the window, onto bare background
sleep 0.3
wl_shot "$work/idle.png"
cal1=$(region 24 446 191 154)
cal2=$(region 400 446 191 154)
# The calendars' parts above their fields: the fields themselves change when
# they get text.
cal1_top=$(region 24 446 191 140)
cal2_top=$(region 400 446 191 140)

move 100 605                  # across the background onto Edit1
wait_for "$work/idle.png" "$cal1" changed "$work/hover.png"
check "pointer onto the birth-date field opens its calendar ($AE pixels changed)" '[ "$AE" != 0 ] && [ "$AE" != error ]'
move 100 560                  # straight up into the open calendar
move 88 400                   # on up onto the picture above (not covered by the calendar)
move 100 605                  # and back down onto the field
sleep 0.3
wl_shot "$work/hover.png"
AE=$(differing "$work/idle.png" "$work/hover.png" "$cal1")
check "from the field up into the calendar, onto the picture above and back: it stays open" '[ "$AE" != 0 ]'
move 230 605                  # sideways off the field onto bare background
wait_for "$work/idle.png" "$cal1" same "$work/closed.png"
check "sideways off the field onto bare background: it closes" '[ "$AE" = 0 ]'

# Between the two fields lies bare background: only a jump gets from one to
# the other with both calendars open.
jump 100 605
jump 480 605
wait_for "$work/idle.png" "$cal2" changed "$work/both.png"
AE1=$(differing "$work/idle.png" "$work/both.png" "$cal1")
check "a jump from Edit1 onto the month field opens the forecast calendar, the birth-date calendar stays" \
  '[ "$AE" != 0 ] && [ "$AE1" != 0 ]'
move 300 520                  # up through the forecast calendar, out over bare background
wait_for "$work/idle.png" "$cal1" same "$work/closed.png"
AE2=$(differing "$work/idle.png" "$work/closed.png" "$cal2")
check "crossing bare window background closes both calendars" '[ "$AE" = 0 ] && [ "$AE2" = 0 ]'

# --- A forecast ----------------------------------------------------------------
move 100 605                  # Edit1: its calendar opens
move 100 560
click 93 532                  # a day in its third week
move 230 605                  # bare background: it closes
wait_for "$work/idle.png" "$cal1_top" same "$work/step.png"
AE=$(differing "$work/idle.png" "$work/step.png" "$(region 34 601 149 13)")
check "a day clicked in the calendar writes the birth date into Edit1" '[ "$AE" != 0 ]'
click 316 605                 # Edit2 gets the keyboard focus
wl_cmd type Anna >/dev/null
wait_for "$work/idle.png" "$(region 258 601 117 13)" changed "$work/step.png"
check "the first name typed on the compositor's keyboard reaches Edit2" '[ "$AE" != 0 ] && [ "$AE" != error ]'
move 480 605                  # Edit3: the forecast calendar opens
move 480 560
click 579 455                 # its next-month arrow: the month pick
move 300 520
wait_for "$work/idle.png" "$cal2_top" same "$work/step.png"
AE=$(differing "$work/idle.png" "$work/step.png" "$(region 410 601 157 13)")
check "the month pick writes the month label into Edit3" '[ "$AE" != 0 ]'

# The reveal: the clock at 634,512 ticks once a second, then the scores land
# and the forecast is saved. Screenshots are taken all along.
clock=$(region 634 512 24 24)
scores=$(region 270 28 400 380)
move 648 587                  # "Ihre Selvora berechnen"
clicked_at=$(date +%s%N)
wl_cmd down >/dev/null
wl_cmd up >/dev/null
record=
faces=()
# One checksum per look at the clock's square; the idle one is no face.
square() { convert "$1[$clock]" +repage rgb:- | md5sum | cut -c1-12; }
no_clock=$(square "$work/idle.png")
while [ "$(ms_since "$clicked_at")" -lt 15000 ]; do
  if wl_shot "$work/tick.png"; then
    seen=$(square "$work/tick.png")
    [ "$seen" != "$no_clock" ] && faces+=("$seen")
  fi
  record=$(sqlite3 "$hive" "SELECT name || '=' || text FROM forecast" 2>/dev/null)
  [ -n "$record" ] && break
done
reveal_ms=$(ms_since "$clicked_at")
distinct_faces=$(printf '%s\n' "${faces[@]}" | sort -u | grep -c .)
echo "stored: $record"
echo "time: forecast saved ${reveal_ms} ms after the click"
check "the forecast is stored as 18 digits under Anna + month label" \
  '[[ "$record" =~ ^Anna[[:alpha:]ä]+\ -\ [0-9]{4}=[0-8]{18}$ ]]'
check "the reveal took its ten one-second ticks (saved after ${reveal_ms} ms)" '[ -n "$record" ] && [ "$reveal_ms" -ge 9000 ]'
check "the clock showed both faces during the reveal ($distinct_faces distinct, ${#faces[@]} screenshots)" \
  '[ "$distinct_faces" -ge 2 ]'
wait_for "$work/idle.png" "$clock" same "$work/after.png"
check "the clock is hidden again after the reveal" '[ -n "$record" ] && [ "$AE" = 0 ]'
AE=$(differing "$work/idle.png" "$work/after.png" "$scores")
check "the scores replaced the placeholders on screen ($AE pixels changed)" '[ "$AE" != 0 ]'

# --- Ending ----------------------------------------------------------------------
# The compositor's own close request (what a shell's close command sends).
reply=$(wl_cmd close "$(gx 300)" "$(gy 520)")
await_end
check "the compositor's close request ends the program with status 0 ($reply; status $STATUS)" '[ "$STATUS" = 0 ]'
check "its window is gone from the compositor" '! wl_cmd list | grep -q " app_id=$app_id "'

# Again, ended from the menu: "Programm" in the menu bar opens a popup
# surface whose one entry is "Beenden".
if launch; then
  jump 300 520
  move 40 -11                 # "Programm", in the menu bar above the client area
  wl_cmd down >/dev/null
  wl_cmd up >/dev/null
  popup=
  for _ in $(seq 30); do
    popup=$(wl_cmd list | grep -m1 ' app_id= ') && break
    sleep 0.1
  done
  if [ -n "$popup" ]; then
    read -r _ px py pw ph _ <<<"$popup"
    # Down into the middle of the popup: its one entry.
    click $((px + pw / 2 - win_x - margin)) $((py + ph / 2 - (win_y + win_h - margin - 658)))
  fi
  await_end
  check "Programm → Beenden (a popup surface) ends the program with status 0 (status $STATUS)" \
    '[ -n "$popup" ] && [ "$STATUS" = 0 ]'
else
  check "the program starts a second time" false
fi
check "the compositor outlived both runs" 'kill -0 "$WESTON_PID" 2>/dev/null'

# The compositor's screenshots of this run, for a look at what it checked.
mkdir -p build/wayland/shots && cp "$work"/*.png build/wayland/shots/ 2>/dev/null
if [ "$failed" -gt 0 ]; then
  echo "--- program output"; cat "$work/app.log"
  echo "screenshots of this run: build/wayland/shots"
fi
echo "time: whole leg $(ms_since "$started_at") ms"
finish
