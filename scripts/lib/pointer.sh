# Shared by the scripts that work the Selvora window with xdotool as a person
# would; source it after display.sh (DISPLAY must be set). Positions are in
# 96-dpi units from the client area's top left corner (below the menu bar),
# scaled to screen pixels by POINTER_SCALE_PCT (100 is scale 1, 150 is 1.5).

POINTER_SCALE_PCT=${POINTER_SCALE_PCT:-100}

# px UNITS: 96-dpi units to screen pixels at the current scale, rounded.
px() { echo $((($1 * POINTER_SCALE_PCT + 50) / 100)); }

# find_selvora_window: prints the id of the first visible Selvora window,
# waiting up to ten seconds for it to appear; returns 1 when none did.
find_selvora_window() {
  local window
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --class selvora 2>/dev/null | head -n1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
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
move() { xdotool mousemove $(at "$1" "$2"); sleep 0.15; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.3; }

# fill_in_forecast NAME: picks a birth date from the calendar that opens on
# hovering its field, types NAME into the first-name field, and on the month
# field's calendar goes to the next month; ends with the pointer over the bare
# background, every calendar closed, ready for "Ihre Selvora berechnen"
# (CALCULATE_AT).
fill_in_forecast() {
  move 300 520                 # bare background
  move 100 605                 # onto the birth-date field: its calendar opens
  move 100 560                 # up into the open calendar
  click 93 532                 # a day in its third week
  move 230 605                 # bare background closes it
  click 316 605                # the first-name field
  xdotool type --delay 40 "$1"
  move 480 605                 # onto the month field: the forecast calendar opens
  move 480 560
  click 579 455                # its next-month arrow
  move 300 520                 # out over the bare background: it closes
}
CALCULATE_AT="648 587"
# The score area (all eighteen scores): left, top, width, height.
SCORE_AREA="270 28 400 380"
