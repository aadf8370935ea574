#!/usr/bin/env bash
# The Wayland leg: the real Selvora program, Qt's wayland platform, on a real
# compositor (Debian's Weston 10, headless, pixman renderer, desktop shell).
# Pointer and keyboard events enter through a seat of the compositor (the
# selvora-input module, tests/wayland/input_module.c) and reach the program
# along Weston's own input path; what the program shows is read back from
# the compositor's output. Nothing is synthesised inside the program.
#
#   scripts/test-wayland.sh [BINARY]
#
# Without BINARY it builds the selvora target in the test tree (build/test,
# the linux leg's; configured when missing). Each check prints ok/FAIL;
# the last line is "wayland: N passed, N failed". Screenshots of the run
# (PPM) are left in build/wayland/shots.
#
# Installs what it needs and is missing (Weston, its development files, Qt's
# wayland plugin, the image tools); where that fails, or the compositor does
# not start, that is a failure, never a skip.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
. scripts/lib/display.sh
. scripts/lib/weston.sh

started_at=$(date +%s%N)
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# lap WHAT: how long since the last lap.
lap_at=$started_at
lap() {
  echo "time: $1 $(ms_since "$lap_at") ms"
  lap_at=$(date +%s%N)
}

. scripts/lib/checks.sh
finish() {
  checks_summary wayland
  exit
}
give_up() {
  check "$1" false
  finish
}

. scripts/lib/packages.sh
install_missing weston libweston-10-dev qt6-wayland imagemagick sqlite3 pkg-config ||
  give_up "the Wayland leg's packages are installed (weston, libweston-10-dev, qt6-wayland, imagemagick, sqlite3, pkg-config)"

binary=${1:-}
if [ -z "$binary" ]; then
  dir=build/test
  [ -f "$dir/build.ninja" ] || cmake --preset test >/dev/null || give_up "configure $dir"
  cmake --build "$dir" --target selvora >/dev/null || give_up "build the selvora target in $dir"
  binary=$dir/ui/selvora
fi
[ -x "$binary" ] || give_up "no program at $binary"
module=build/wayland/weston/selvora-input.so
build_weston_module "$module" || give_up "build the Weston input module"

# The program's process is APP_PID, the compositor's WESTON_PID: both end
# with the script.
private_work wayland
work=$WORK

mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=wayland
unset DISPLAY
if have_german_locale; then export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; fi
# ImageMagick's own threads only slow it down on a busy machine.
export MAGICK_THREAD_LIMIT=1
app_id=io.github.selvora.Selvora
# The window colour of Qt's Fusion style, the style Qt uses on Wayland
# without a desktop's theme: the face of the form where nothing lies on it.
WINDOW_FACE='#efefef'
hive=$XDG_DATA_HOME/selvora/machine-hive.sqlite3
rm -rf build/wayland/shots

# compositor SCALE: a fresh Weston whose 1024 x 768 logical output has SCALE
# pixels to each logical one; screenshots go to $shots.
scale=1
compositor() {
  scale=$1
  if [ -n "$WESTON_PID" ]; then
    kill "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
  fi
  shots=$PWD/build/wayland/shots/scale$scale
  mkdir -p "$shots" "$work/scale$scale"
  start_weston "$work/scale$scale" "$PWD/$module" 1024 768 "$scale"
}

# The main window as the compositor has it: the surface's place (chosen by
# the shell) and size in logical pixels, Qt's own decoration included.
win_x='' win_y='' win_w='' win_h='' margin='' buffer_scale=''
find_window() {
  local line
  line=$(wl_cmd list | grep -m1 " app_id=$app_id ") || return 1
  read -r _ win_x win_y win_w win_h buffer_scale _ <<<"$line"
  buffer_scale=${buffer_scale#scale=}
  # The form's client area (726 x 658 logical pixels) sits at the bottom of
  # the surface, below the menu bar, inside a decoration frame as wide at
  # the bottom as at the sides.
  margin=$(((win_w - 726) / 2))
  [ "$margin" -ge 0 ] && [ "$margin" -le 16 ]
}
# Client coordinates of the form to the compositor's logical coordinates.
gx() { echo $((win_x + margin + $1)); }
gy() { echo $((win_y + win_h - margin - 658 + $1)); }

# The pointer, in client coordinates. move glides there in steps of at most
# 8 pixels, as a mouse does, so it crosses whatever lies on the way; jump
# puts it there at once (as a tablet pen can), crossing nothing. The program
# takes the events in the order they were sent: what depends on an earlier
# event's visible effect waits for that effect (wait_for), never a while.
ptr_x=0 ptr_y=0
jump() {
  wl_cmd move "$(gx "$1")" "$(gy "$2")" >/dev/null
  ptr_x=$1 ptr_y=$2
}
move() {
  local dx=$(($1 - ptr_x)) dy=$(($2 - ptr_y)) steps i path=
  steps=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 8 + 1))
  for ((i = 1; i <= steps; i++)); do
    path+="move $((win_x + margin + ptr_x + dx * i / steps)) $((win_y + win_h - margin - 658 + ptr_y + dy * i / steps))"$'\n'
  done
  # All steps at once; the module takes them in order, one reply each.
  wl_cmds "$path" >/dev/null
  ptr_x=$1 ptr_y=$2
}
click() { move "$1" "$2"; wl_cmd down >/dev/null; wl_cmd up >/dev/null; }

# Areas of the form, in client coordinates: x y width height.
declare -A area=(
  [client]="0 0 726 658"
  [cal1]="24 446 191 154"       # MonthCalendar1
  [cal1_top]="24 446 191 140"   # ... above Edit1, which changes when it gets text
  [cal2]="400 446 191 154"      # MonthCalendar2
  [cal2_top]="400 446 191 140"
  [edit1]="34 601 149 13"       # the text rows of Edit1, Edit2, Edit3
  [edit2]="258 601 117 13"
  [edit3]="410 601 157 13"
  [clock]="634 512 24 24"       # Image7 / Image8
  [scores]="270 28 400 380"     # every score label
  [button]="600 562 96 50"      # the face of "Ihre Selvora berechnen"
)
# grab AREA NAME: AREA as the output shows it now, into $shots/AREA.NAME.ppm.
grab() {
  local x y w h
  read -r x y w h <<<"${area[$1]}"
  wl_shot $(((win_x + margin + x) * scale)) $(((win_y + win_h - margin - 658 + y) * scale)) \
    $((w * scale)) $((h * scale)) "$shots/$1.$2.ppm"
}
# The whole output, for a look afterwards.
snapshot() { wl_shot 0 0 $((1024 * scale)) $((768 * scale)) "$shots/$1.ppm"; }
# differing AREA A B: how many pixels differ between two grabs of AREA
# (small areas: cmp lists every differing byte).
differing() {
  local a=$shots/$1.$2.ppm b=$shots/$1.$3.ppm header
  if cmp -s "$a" "$b"; then echo 0; return; fi
  # Byte offsets past the three header lines, three bytes to a pixel.
  header=$(head -n 3 "$a" | wc -c)
  cmp -l "$a" "$b" 2>/dev/null | LC_ALL=C awk -v h="$header" '{ p[int(($1 - h - 1) / 3)] } END { print length(p) }'
}
# differing_many AREA A B: the same for large areas, by ImageMagick.
differing_many() {
  # Large counts come as "1.9e+06", in the C locale with a decimal point.
  LC_ALL=C compare -metric AE "$shots/$1.$2.ppm" "$shots/$1.$3.ppm" null: 2>&1 | LC_ALL=C awk '{ printf "%d", $1 }'
}
# wait_for AREA same|changed: grabs AREA (as AREA.now) until it matches its
# idle grab exactly (same) or not (changed), for up to 10 s (a generous
# bound: it costs time only when the program fails); the count of
# differing pixels is left in AE.
AE=
wait_for() {
  local deadline=$(($(date +%s%N) + 10000000000))
  while :; do
    if grab "$1" now; then
      AE=$(differing "$1" idle now)
      case $2 in
        same) [ "$AE" = 0 ] && return 0 ;;
        changed) [ "$AE" != 0 ] && return 0 ;;
      esac
    else
      AE=error
    fi
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# idle AREA...: the areas as they are now, the reference for wait_for.
idle() { for a in "$@"; do grab "$a" idle || return 1; done; }

# launch: starts the program and waits until the shell has mapped its
# window, which on Wayland needs the first frame's buffer committed.
launch() {
  launched_at=$(date +%s%N)
  "$binary" >>"$work/app.log" 2>&1 &
  APP_PID=$!
  wait_until 30 window_or_gone && find_window
}
window_or_gone() { find_window || ! kill -0 "$APP_PID" 2>/dev/null; }
# await_end: waits up to 15 s for the program to end; its exit status (or
# "still running") is left in STATUS.
STATUS=
await_end() {
  wait_until 15 '! kill -0 "$APP_PID" 2>/dev/null'
  if kill -0 "$APP_PID" 2>/dev/null; then STATUS="still running"; return; fi
  wait "$APP_PID"
  STATUS=$?
  APP_PID=
}
# first_frame PREFIX: waits until the client area on the output is the
# window's, not the desktop's, and checks that, and the scale the window
# draws at; the check names begin with PREFIX. Mapped is not yet drawn: the
# output shows the window from its next repaint on.
first_frame() {
  local x y w h face
  read -r x y w h <<<"${area[client]}"
  # Before the window, the area showed nothing but the desktop's colour.
  convert -size $((w * scale))x$((h * scale)) "xc:$WESTON_DESKTOP_COLOUR" -depth 8 "$shots/client.idle.ppm"
  local deadline=$(($(date +%s%N) + 15000000000))
  while :; do
    PAINTED=error
    grab client now && PAINTED=$(differing_many client idle now)
    [ "$PAINTED" != error ] && [ "$PAINTED" -gt $((w * h * scale * scale * 9 / 10)) ] && break
    [ "$(date +%s%N)" -lt "$deadline" ] || break
    sleep 0.1
  done
  # The window's face, at a spot of bare background: exactly the style's
  # window colour, not an empty (black or transparent) buffer, nor one
  # darkened by a compositor still fading the output in.
  face=$(convert "$shots/client.now.ppm[1x1+$((300 * scale))+$((520 * scale))]" \
    -depth 8 -format '#%[hex:u.p{0,0}]' info: 2>/dev/null | tr 'A-F' 'a-f')
  check "${1}the first frame is on the compositor's output ($PAINTED of $((w * h * scale * scale)) client pixels are the window's; its face is $face, expected $WINDOW_FACE)" \
    '[ "$PAINTED" -gt $((w * h * scale * scale * 9 / 10)) ] && [ "$face" = "$WINDOW_FACE" ]'
  check "${1}the shell placed the whole window on the 1024 x 768 output (at $win_x,$win_y, ${win_w}x${win_h})" \
    '[ "$win_x" -ge 0 ] && [ "$win_y" -ge 0 ] && [ $((win_x + win_w)) -le 1024 ] && [ $((win_y + win_h)) -le 768 ]'
  # The scale the window's buffers are drawn at, as the client told the
  # compositor; a window drawn at 1 on a scale-2 output is blown up by the
  # compositor and blurred. Qt may map the window before it has learnt the
  # output's scale: its next frames must have it.
  wait_until 10 'find_window && [ "$buffer_scale" = "$scale" ]'
  check "${1}the window draws at the output's scale (buffer scale $buffer_scale, output $scale)" \
    '[ "$buffer_scale" = "$scale" ]'
  snapshot first
}

# --- Start and first frame ---------------------------------------------------
lap "build and set-up"
compositor 1 || give_up "Weston did not start"
echo "weston: $(weston --version 2>&1), headless, pixman renderer, desktop shell"
launch
mapped=$?
map_ms=$(ms_since "$launched_at")
check "the program starts and the shell maps its window (app id $app_id, a 726-wide client area)" '[ "$mapped" = 0 ]'
if [ "$mapped" -ne 0 ]; then
  echo "--- program output"; cat "$work/app.log"
  echo "--- windows on the compositor"; wl_cmd list
  finish
fi
echo "time: window mapped ${map_ms} ms after start; shell placed it at $win_x,$win_y (${win_w}x${win_h})"
echo "title as the compositor has it: '$(wl_cmd list | grep -m1 " app_id=$app_id " | sed 's/.* title=//')'"
first_frame ""

lap "compositor, program start, first frame"

# --- Hover calendars -----------------------------------------------------------
# That something stays open is seen after a later event whose effect shows:
# the program takes events in order, so once that effect is on screen it
# has acted on every event before it (a slow program cannot pass by being
# slow to close).
jump 300 520                  # into the window, onto bare background
idle cal1 cal2 cal1_top cal2_top edit1 edit2 edit3 clock scores button
move 100 605                  # across the background onto Edit1
wait_for cal1 changed
check "pointer onto the birth-date field opens its calendar ($AE pixels changed)" '[ "$AE" != 0 ] && [ "$AE" != error ]'
move 100 560                  # straight up into the open calendar
move 88 400                   # on up onto the picture above (not covered by the calendar)
move 100 605                  # and back down onto the field
# Between the two fields lies bare background: only a jump gets from one to
# the other with both calendars open.
jump 480 605
wait_for cal2 changed
opened2=$AE
grab cal1 now
AE1=$(differing cal1 idle now)
check "a jump from Edit1 onto the month field opens the forecast calendar ($opened2 pixels changed)" \
  '[ "$opened2" != 0 ] && [ "$opened2" != error ]'
check "from the field up into its calendar, onto the picture above and back: it stays open ($AE1 pixels changed once the forecast calendar showed)" \
  '[ "$opened2" != 0 ] && [ "$opened2" != error ] && [ "$AE1" != 0 ]'
snapshot both-calendars
jump 648 587                  # onto the button, an element: nothing closes
wait_for button changed       # the button shows the pointer over it
hovered=$AE
grab cal1 now
AE1=$(differing cal1 idle now)
grab cal2 now
AE2=$(differing cal2 idle now)
check "a jump onto the button leaves both calendars open ($AE1, $AE2 pixels changed once the button showed the pointer: $hovered)" \
  '[ "$hovered" != 0 ] && [ "$hovered" != error ] && [ "$AE1" != 0 ] && [ "$AE2" != 0 ]'
move 300 520                  # across bare background
wait_for cal1 same
wait_for cal2 same
check "crossing bare window background closes both calendars" '[ "$AE" = 0 ] && [ "$(differing cal1 idle now)" = 0 ]'
move 100 605                  # onto Edit1 again, then sideways off it
wait_for cal1 changed
move 230 605
wait_for cal1 same
check "sideways off the field onto bare background: it closes" '[ "$AE" = 0 ]'

lap "hover calendars"

# --- A forecast ----------------------------------------------------------------
move 100 605                  # Edit1: its calendar opens
wait_for cal1 changed
move 100 560
click 93 532                  # a day in its third week
move 230 605                  # bare background: it closes
wait_for cal1_top same
wait_for edit1 changed
check "a day clicked in the calendar writes the birth date into Edit1" '[ "$AE" != 0 ] && [ "$AE" != error ]'
click 316 605                 # Edit2 gets the keyboard focus
wl_cmd type Anna >/dev/null
wait_for edit2 changed
check "the first name typed on the compositor's keyboard reaches Edit2" '[ "$AE" != 0 ] && [ "$AE" != error ]'
move 480 605                  # Edit3: the forecast calendar opens
wait_for cal2 changed
move 480 560
click 579 455                 # its next-month arrow: the month pick
move 300 520
wait_for cal2_top same
wait_for edit3 changed
check "the month pick writes the month label into Edit3" '[ "$AE" != 0 ] && [ "$AE" != error ]'

lap "birth date, name, month"

# The reveal: the clock at 634,512 ticks once a second, then the scores land
# and the forecast is saved. The clock is looked at all along.
move 648 587                  # "Ihre Selvora berechnen"
clicked_at=$(date +%s%N)
wl_cmd down >/dev/null
wl_cmd up >/dev/null
record=
looks=0
faces=()
no_clock=$(md5sum <"$shots/clock.idle.ppm")
while [ "$(ms_since "$clicked_at")" -lt 15000 ]; do
  if grab clock tick; then
    looks=$((looks + 1))
    seen=$(md5sum <"$shots/clock.tick.ppm")
    [ "$seen" != "$no_clock" ] && faces+=("$seen")
  fi
  record=$(sqlite3 "$hive" "SELECT name || '=' || text FROM forecast" 2>/dev/null)
  [ -n "$record" ] && break
  sleep 0.1
done
reveal_ms=$(ms_since "$clicked_at")
distinct_faces=$(printf '%s\n' "${faces[@]}" | sort -u | grep -c .)
echo "stored: $record"
echo "time: forecast saved ${reveal_ms} ms after the click"
check "the forecast is stored as 18 digits under Anna + month label" \
  '[[ "$record" =~ ^Anna[[:alpha:]ä]+\ -\ [0-9]{4}=[0-8]{18}$ ]]'
check "the reveal took its ten one-second ticks (saved after ${reveal_ms} ms)" '[ -n "$record" ] && [ "$reveal_ms" -ge 9000 ]'
check "the clock showed both faces during the reveal ($distinct_faces distinct in $looks looks)" \
  '[ "$distinct_faces" -ge 2 ]'
wait_for clock same
check "the clock is hidden again after the reveal" '[ -n "$record" ] && [ "$AE" = 0 ]'
wait_for scores changed
# A message box would be a window of its own, over the scores.
windows=$(wl_cmd list | grep -c '^window ')
check "the scores replaced the placeholders on screen ($AE pixels changed; windows on the output: $windows)" \
  '[ "$AE" != 0 ] && [ "$AE" != error ] && [ "$windows" = 1 ]'
snapshot forecast

lap "reveal"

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
  wait_until 10 'popup=$(wl_cmd list | grep -m1 " app_id= ")'
  if [ -n "$popup" ]; then
    read -r _ px py pw ph _ <<<"$popup"
    # Down into the middle of the popup, its one entry; click once the entry
    # shows that it is under the pointer.
    area[popup]="$((px - win_x - margin)) $((py - (win_y + win_h - margin - 658))) $pw $ph"
    idle popup
    move $((px + pw / 2 - win_x - margin)) $((py + ph / 2 - (win_y + win_h - margin - 658)))
    wait_for popup changed
    wl_cmd down >/dev/null
    wl_cmd up >/dev/null
  fi
  await_end
  check "Programm → Beenden (a popup surface) ends the program with status 0 (status $STATUS)" \
    '[ -n "$popup" ] && [ "$STATUS" = 0 ]'
else
  check "the program starts a second time" false
fi
check "the compositor outlived both runs" 'kill -0 "$WESTON_PID" 2>/dev/null'
lap "two endings"

# --- At scale 2 ------------------------------------------------------------------
# A second compositor whose output has two pixels to each logical one, as a
# high-density screen in a desktop at 200 %. Qt must draw at that scale (not
# have the compositor blow its pixels up), and the pointer, given in logical
# pixels, must still find the fields.
compositor 2 || give_up "Weston did not start at scale 2"
if launch; then
  first_frame "at scale 2 "
  jump 300 520
  idle cal1
  move 100 605
  wait_for cal1 changed
  opened=$AE
  move 230 605
  wait_for cal1 same
  check "at scale 2 the birth-date calendar opens on its field ($opened pixels changed) and closes on bare background" \
    '[ "$opened" != 0 ] && [ "$opened" != error ] && [ "$AE" = 0 ]'
  reply=$(wl_cmd close "$(gx 300)" "$(gy 520)")
  await_end
  check "at scale 2 the compositor's close request ends the program with status 0 (status $STATUS)" '[ "$STATUS" = 0 ]'
else
  check "the program starts at scale 2" false
fi
lap "at scale 2"

if [ "$CHECKS_FAILED" -gt 0 ]; then
  echo "--- program output"; cat "$work/app.log"
  echo "screenshots of this run: build/wayland/shots"
fi
echo "time: whole leg $(ms_since "$started_at") ms"
finish
