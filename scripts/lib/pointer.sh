# Shared by the scripts that work the Selvora window with xdotool as a person
# would; source it after display.sh (DISPLAY must be set, WORK a private
# folder: private_work). Positions are in 96-dpi units from the client area's
# top left corner (below the menu bar), scaled to screen pixels by
# POINTER_SCALE_PCT (100 is scale 1, 150 is 1.5).
#
# The program takes pointer and key events in the order they were sent; a
# step that needs an earlier step's effect (a calendar open before the
# pointer goes into it) waits until that effect is on screen, for a bounded
# time, never for a fixed while.

POINTER_SCALE_PCT=${POINTER_SCALE_PCT:-100}

# px UNITS: 96-dpi units to screen pixels at the current scale, rounded.
px() { echo $((($1 * POINTER_SCALE_PCT + 50) / 100)); }

# find_selvora_window: prints the id of the first visible Selvora window,
# waiting up to 20 seconds for it to appear; returns 1 when none did.
find_selvora_window() {
  local window
  wait_until 20 'window=$(xdotool search --onlyvisible --class selvora 2>/dev/null | head -n1); [ -n "$window" ]' ||
    return 1
  echo "$window"
}

# pointer_on WINDOW: takes the window's geometry (X, Y, WIDTH, HEIGHT, as
# xdotool gives them) and the origin of its client area, the bottom 658 units.
pointer_on() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  CLIENT_X=$X
  CLIENT_Y=$((Y + HEIGHT - $(px 658)))
}

# at X Y: the screen position of client position X Y.
at() { echo $((CLIENT_X + $(px "$1"))) $((CLIENT_Y + $(px "$2"))); }
# move X Y: the pointer there (xdotool returns once the server has it there).
move() { xdotool mousemove --sync $(at "$1" "$2"); }
click() { move "$1" "$2"; xdotool click 1; }

# Areas of the form, in client units: left top width height.
declare -A POINTER_AREA=(
  [cal1_top]="24 446 191 140"   # the birth-date calendar, above Edit1 (which changes when it gets text)
  [cal2_top]="400 446 191 140"  # the forecast calendar, above Edit3
  [edit1]="34 601 149 13"       # the text rows of Edit1, Edit2, Edit3
  [edit2]="258 601 117 13"
  [edit3]="410 601 157 13"
  [scores]="270 28 400 380"     # every score label
)

# grab_area AREA FILE: the area as the screen shows it now, as a PPM.
grab_area() {
  local left top width height
  read -r left top width height <<<"${POINTER_AREA[$1]}"
  import -window root -crop "$(px "$width")x$(px "$height")+$(at "$left" "$top" | tr ' ' '+')" +repage -depth 8 "ppm:$2"
}
# idle_areas AREA...: the areas as they are now, the references for await_area.
idle_areas() { local a; for a in "$@"; do grab_area "$a" "$WORK/$a.idle.ppm" || return 1; done; }
# await_area AREA same|changed [REFERENCE]: waits up to 15 s until AREA looks
# exactly as its idle grab (or the grab in file REFERENCE), or no longer does
# (a generous bound: it costs time only when the window fails). Says on
# stderr which wait ran out.
await_area() {
  local area=$1 want=$2 reference=${3:-$WORK/$1.idle.ppm}
  if ! wait_until 15 area_is "$area" "$want" "$reference"; then
    echo "await_area: $area never became $want ($reference)" >&2
    return 1
  fi
}
# area_is AREA same|changed REFERENCE: grabs AREA into WORK/AREA.now.ppm and
# compares it with REFERENCE.
area_is() {
  grab_area "$1" "$WORK/$1.now.ppm" || return 1
  if cmp -s "$3" "$WORK/$1.now.ppm"; then [ "$2" = same ]; else [ "$2" = changed ]; fi
}

# await_painted: waits up to 20 s until the window (after pointer_on) shows
# its light face at a spot of bare background, i.e. has drawn its first frame.
await_painted() {
  wait_until 20 '[ "$(import -window root -crop "1x1+$(at 300 520 | tr " " "+")" -depth 8 -format "%[fx:int(255*min(r,min(g,b)))]" info: 2>/dev/null)" -gt 200 ]'
}

# fill_in_forecast NAME: picks a birth date from the calendar that opens on
# hovering its field, types NAME into the first-name field, and on the month
# field's calendar goes to the next month; ends with the pointer over the bare
# background, every calendar closed, ready for "Ihre Selvora berechnen"
# (CALCULATE_AT). Returns 1, naming the step on stderr, when the window did
# not do what a step awaits.
fill_in_forecast() {
  fill_in_person "$1" &&
    open_month_calendar &&
    click $NEXT_MONTH_AT &&         # its next-month arrow
    await_area edit3 changed &&
    move 300 520 &&                 # out over the bare background: it closes
    await_area cal2_top same
}
# fill_in_person NAME: the first two steps of fill_in_forecast, birth date and
# first name; takes the idle references of the areas it and the month pick
# await first.
fill_in_person() {
  move 300 520 &&                   # bare background
    idle_areas cal1_top cal2_top edit1 edit2 edit3 &&
    move 100 605 &&                 # onto the birth-date field: its calendar opens
    await_area cal1_top changed &&
    move 100 560 &&                 # up into the open calendar
    click 93 532 &&                 # a day in its third week
    await_area edit1 changed &&
    move 230 605 &&                 # bare background closes it
    await_area cal1_top same &&
    click 316 605 &&                # the first-name field
    xdotool type --delay 40 "$1"
}
# open_month_calendar: hovers the month field until its calendar is open and
# ends with the pointer inside it, ready for a click on NEXT_MONTH_AT (the
# calendar must be closed, as in its idle grab, when it starts).
open_month_calendar() {
  move 480 605 &&                   # onto the month field: the forecast calendar opens
    await_area cal2_top changed &&
    move 480 560
}
NEXT_MONTH_AT="579 455"
CALCULATE_AT="648 587"
# The score area (all eighteen scores): left, top, width, height.
SCORE_AREA=${POINTER_AREA[scores]}
