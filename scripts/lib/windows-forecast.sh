# Drives Selvora's Windows executable under Wine from outside, as a person
# does with mouse and keyboard (xdotool on the X display Wine draws on), and
# reads back what the window shows through our helper
# tests/outside/read_window.cpp (xdotool and xprop cannot read the texts of
# Win32 controls). Source it after scripts/lib/display.sh, scripts/lib/wine.sh
# and scripts/lib/checks.sh. Needs DISPLAY and WINEPREFIX, and:
#   WF_READER  the built read_window.exe
#   WF_EXE     the program's file name (selvora.exe)
#   WF_WORK    a scratch folder
# wf_session sets these up.
# Positions are in the window's design units (client coordinates at 96 dots
# per inch) and are scaled by the dots per inch the program was started with.

# wf_session EXE_NAME TAG
#   What every run under Wine shares: builds our window reader (a failed build
#   is a failed check; returns 1 then), sets WF_EXE and WF_READER, makes
#   WF_WORK a new private folder, and sees to it that, when the script exits,
#   the program (WF_APP, if set), the reader, the prefix's processes and the X
#   server end and the folder goes. Dates and texts in German where the
#   machine has the locale. Needs scripts/lib/display.sh.
wf_session() {
  WF_EXE=$1
  WF_READER=$PWD/build/windows-outside/read_window.exe
  mkdir -p build/windows-outside
  check "our window reader tests/outside/read_window.cpp builds" \
    wine_build_tool tests/outside/read_window.cpp "$WF_READER" || return 1
  private_work "$2" || return 1
  WF_WORK=$WORK
  WF_APP=
  trap wf_session_end EXIT
  if have_german_locale; then export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8; fi
}
wf_session_end() {
  [ -n "${WF_APP:-}" ] && kill "$WF_APP" 2>/dev/null
  wf_reader_stop
  [ -n "${WINEPREFIX:-}" ] && wine_stop
  end_private_work
}

# The program's key. Selvora keeps it in the registry's 32-bit view (where
# the 32-bit program it replaces has it: SOFTWARE\WOW6432Node on 64-bit
# Windows); wf_stored reads that view, wf_stored_64 the 64-bit one, which
# the program must leave alone.
WF_KEY='HKLM\SOFTWARE\DERIVIDIDE'
wf_stored() { wine_reg_values "$WF_KEY" /reg:32; }
wf_stored_64() { wine_reg_values "$WF_KEY" /reg:64; }

# The eighteen score labels in category order ("Partnerschaft:" to "Party:").
WF_SCORES=(282,32 282,51 282,70 282,184 282,203 282,222 282,336 282,355 282,374
  610,32 610,51 610,184 610,203 610,222 610,336 610,355 610,374 610,393)
WF_MONTHS=(Jänner Februar März April Mai Juni July August September Oktober November Dezember)

# wf_month_label OFFSET: the month label of this month plus OFFSET months.
wf_month_label() {
  local y m
  y=$(date +%Y)
  m=$((10#$(date +%m) - 1 + $1))
  echo "${WF_MONTHS[m % 12]} - $((y + m / 12))"
}

# wf_reader_start / wf_reader_stop: our window reader, kept running for the
# whole run (a Wine process start costs 0.4 to 2 s; a look then costs
# milliseconds). Start it once WINEPREFIX and DISPLAY are set; stop it before
# the prefix's processes end.
wf_reader_start() {
  coproc WF_READER_PROC { exec "$WINE64" "$WF_READER" --serve "$WF_EXE" 2>/dev/null; }
}
wf_reader_stop() {
  [ -n "${WF_READER_PROC_PID:-}" ] || return 0
  local pid=$WF_READER_PROC_PID fd=${WF_READER_PROC[1]:-}
  # Its input closed, it ends; bash drops the descriptors once it has gone.
  if [ -n "$fd" ]; then eval "exec $fd>&-"; fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  WF_READER_PROC_PID=
  return 0
}

# wf_read: takes a snapshot of the window into $WF_WORK/window.txt and sets
# wf_cw wf_ch (client size), wf_dpi and wf_ox wf_oy (client origin on the
# screen). Returns 1 when the window is not there (or the reader is gone).
wf_read() {
  local line
  : >"$WF_WORK/window.txt"
  [ -n "${WF_READER_PROC_PID:-}" ] || return 1
  echo >&"${WF_READER_PROC[1]}" || return 1
  while IFS= read -r -t 20 line <&"${WF_READER_PROC[0]}"; do
    [ "$line" = end ] && break
    printf '%s\n' "$line" >>"$WF_WORK/window.txt"
  done
  [ "$line" = end ] || return 1
  IFS=$'\t' read -r line wf_cw wf_ch wf_dpi wf_ox wf_oy <"$WF_WORK/window.txt"
  [ "$line" = window ]
}

# wf_wait_window SECONDS: waits until the window can be read.
wf_wait_window() {
  local until=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$until" ]; do
    wf_read && return 0
    sleep 0.2
  done
  return 1
}

# wf_eventually CONDITION [SECONDS]: looks again and again, for up to SECONDS
# (default 15, a generous bound: it costs time only when the program fails),
# until the condition (a string for eval, over the latest snapshot) holds: a
# busy machine may take a moment to act on a move or click.
wf_eventually() {
  local until=$((SECONDS + ${2:-15}))
  while :; do
    wf_read && eval "$1" && return 0
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# Design units to pixels, rounded.
wf_px() { echo $((($1 * wf_dpi + 48) / 96)); }

# wf_field X Y N: field N of the snapshot's child at design position X,Y
# (within 2 pixels): 2 class, 3-6 left top width height, 7 visible,
# 8 enabled, 9 text.
wf_field() {
  awk -F'\t' -v x="$(wf_px "$1")" -v y="$(wf_px "$2")" -v n="$3" \
    '$1 == "child" && ($3 - x) ^ 2 <= 4 && ($4 - y) ^ 2 <= 4 { print $n; exit }' "$WF_WORK/window.txt"
}
wf_text() { wf_field "$1" "$2" 9; }
wf_visible() { [ "$(wf_field "$1" "$2" 7)" = 1 ]; }
wf_enabled() { [ "$(wf_field "$1" "$2" 8)" = 1 ]; }

# wf_scores: the eighteen score texts of the snapshot, joined by "|" (one
# pass over the snapshot: this runs often while the reveal is awaited).
wf_scores() {
  awk -F'\t' -v dpi="$wf_dpi" -v places="${WF_SCORES[*]}" '
    function px(v) { return int((v * dpi + 48) / 96) }
    BEGIN { n = split(places, p, " ") }
    $1 == "child" { for (i = 1; i <= n; i++) { split(p[i], xy, ",")
      if (($3 - px(xy[1])) ^ 2 <= 4 && ($4 - px(xy[2])) ^ 2 <= 4 && !(i in text)) text[i] = $9 } }
    END { for (i = 1; i <= n; i++) printf "%s%s", (i > 1 ? "|" : ""), text[i]; print "" }' "$WF_WORK/window.txt"
}
# wf_digits: the eighteen scores as one forecast string, or nothing unless
# every score shows one digit 0 to 8.
wf_digits() { wf_scores | tr -d '|' | grep -xE '[0-8]{18}'; }

# Pointer moves and clicks at design positions, and in a calendar at a
# position relative to its own top left corner (the calendar may be larger
# than its design size; its layout follows the font). xdotool returns once
# the X server has the pointer there; the program takes the events in the
# order they came, and a step that needs an earlier step's effect awaits it
# (wf_eventually), never a fixed while.
wf_move() { xdotool mousemove --sync "$((wf_ox + $(wf_px "$1")))" "$((wf_oy + $(wf_px "$2")))"; }
wf_click() { wf_move "$1" "$2"; xdotool click 1; }
wf_calendar_click() {  # CALENDAR_X CALENDAR_Y DX DY; DX < 0 counts from the right edge
  local left top width dx
  left=$(wf_field "$1" "$2" 3)
  top=$(wf_field "$1" "$2" 4)
  width=$(wf_field "$1" "$2" 5)
  [ -n "$left" ] || return 1
  dx=$(wf_px "${3#-}")
  if [ "$3" -lt 0 ]; then dx=$((width - dx)); fi
  xdotool mousemove --sync "$((wf_ox + left + dx))" "$((wf_oy + top + $(wf_px "$4")))"
  xdotool click 1
}
# In Wine's month calendar: the month arrows in its title, a day of its third week.
wf_previous_month() { wf_calendar_click "$1" "$2" 16 18; }
wf_next_month() { wf_calendar_click "$1" "$2" -17 18; }
wf_third_week_day() { wf_calendar_click "$1" "$2" 97 81; }

# wf_shot FILE: the program's X window (menu bar and client area; bare Xvfb
# has no window manager to draw a frame) as a PNG.
wf_shot() {
  local x y w h
  x=$wf_ox
  y=$((wf_oy - ($(xwininfo -id "$(xdotool search --onlyvisible --class "$WF_EXE" | head -n1)" |
    awk '/Height:/ { print $2 }') - wf_ch)))
  w=$wf_cw
  h=$((wf_oy + wf_ch - y))
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
}

# wf_fill_in NAME
#   Fills the window in for the first name NAME and next month, with a check
#   at every step: hover the birth-date field (its calendar opens), click a
#   day, cross the bare window (it closes), type the name, hover the month
#   field, click the next-month arrow, move out over the bare window. Sets
#   WF_LABEL (the month label).
wf_fill_in() {
  local name=$1 date_text
  WF_LABEL=$(wf_month_label 1)
  wf_read
  wf_move 300 520             # bare background
  wf_move 100 605             # the birth-date field
  check "hovering the birth-date field opens its calendar" wf_eventually 'wf_visible 24 446'
  check "the month calendar is not cut off: at least 191 x 154 design units (is $(wf_field 24 446 5) x $(wf_field 24 446 6) px)" \
    '[ "$(wf_field 24 446 5)" -ge "$(wf_px 191)" ] && [ "$(wf_field 24 446 6)" -ge "$(wf_px 154)" ]'
  wf_move 100 560             # up into the open calendar
  wf_third_week_day 24 446
  wf_eventually '[ -n "$(wf_text 32 595)" ]'
  date_text=$(wf_text 32 595)
  check "a day clicked in the calendar shows in the birth-date field ('$date_text')" \
    '[[ "$date_text" =~ ^[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}$ ]]'
  wf_move 230 605             # bare background beside the field
  check "crossing the bare window closes the calendar" wf_eventually '! wf_visible 24 446'
  wf_click 316 605            # the first-name field
  xdotool type --delay 40 "$name"
  wf_eventually '[ "$(wf_text 256 595)" = "$name" ]'
  wf_move 480 605             # the month field
  check "hovering the month field opens the forecast calendar" wf_eventually 'wf_visible 400 446'
  check "typed first name in its field ('$(wf_text 256 595)')" '[ "$(wf_text 256 595)" = "$name" ]'
  wf_move 480 560
  wf_next_month 400 446
  wf_move 300 520             # out over the bare background: it closes
  wf_eventually '[ "$(wf_text 408 595)" = "$WF_LABEL" ] && ! wf_visible 400 446'
  check "next month picked: the month field shows '$(wf_text 408 595)', expected '$WF_LABEL'" \
    '[ "$(wf_text 408 595)" = "$WF_LABEL" ]'
}

# wf_forecast NAME
#   A whole forecast: wf_fill_in, then calculate, wait for the ten-second
#   reveal, and compare the window's scores with what `reg query` finds in
#   the registry's 32-bit view (the 64-bit view must hold none). Sets WF_LABEL and WF_DIGITS (the forecast the window shows).
wf_forecast() {
  local name=$1 stored clicked
  WF_DIGITS=
  wf_fill_in "$name"
  check "before the reveal every score shows the placeholder" \
    '[ "$(wf_scores)" = "$(printf -- "- ? -|%.0s" {1..17})- ? -" ]'
  wf_click 648 587            # "Ihre Selvora berechnen"
  clicked=$(now_ms)
  check "the calculate button is disabled while the clock runs" wf_eventually '! wf_enabled 597 558 && [ -z "$(wf_digits)" ]'
  # Ten ticks of one second; the digits are there within a moment after.
  wf_eventually '[ -n "$(wf_digits)" ]' 25
  revealed=$(($(now_ms) - clicked))
  WF_DIGITS=$(wf_digits)
  check "after the reveal the window shows eighteen digits 0-8 ('$WF_DIGITS', $revealed ms after the click)" '[ -n "$WF_DIGITS" ]'
  check "the digits came only after the ten one-second ticks ($revealed ms)" '[ -n "$WF_DIGITS" ] && [ "$revealed" -ge 9000 ]'
  stored=$(wf_stored)
  echo "registry: $(tr '\n' ' ' <<<"$stored")"
  check "reg query /reg:32 finds '$name$WF_LABEL' in the 32-bit view holding exactly the digits the window shows" \
    '[ -n "$WF_DIGITS" ] && grep -qxF "$name$WF_LABEL=$WF_DIGITS" <<<"$stored"'
  check "the 64-bit view's $WF_KEY holds no forecast ($(wf_stored_64 | tr '\n' ' '))" '[ -z "$(wf_stored_64)" ]'
}

# wf_recalled: after wf_fill_in in a later run, the window must show the
# stored WF_DIGITS at once, with the calculate button disabled.
wf_recalled() {
  wf_eventually '[ -n "$(wf_digits)" ]'
  check "a new run recalls the stored forecast for the same name and month ('$(wf_digits)')" \
    '[ -n "$WF_DIGITS" ] && [ "$(wf_digits)" = "$WF_DIGITS" ]'
  check "the recalled forecast leaves the calculate button disabled" '! wf_enabled 597 558'
}

# wf_recall: picks this month and then the forecast's month again; the window
# must show the stored digits with the calculate button disabled.
wf_recall() {
  wf_move 480 605
  wf_eventually 'wf_visible 400 446'
  wf_move 480 560
  wf_previous_month 400 446
  wf_eventually '[ "$(wf_text 408 595)" = "$(wf_month_label 0)" ] && [ -z "$(wf_digits)" ]'
  check "this month picked: '$(wf_text 408 595)', placeholders, button enabled" \
    '[ "$(wf_text 408 595)" = "$(wf_month_label 0)" ] && [ "$(wf_scores | tr -d "|")" = "$(printf -- "- ? -%.0s" {1..18})" ] && wf_enabled 597 558'
  wf_next_month 400 446
  wf_move 300 520
  wf_eventually '[ "$(wf_text 408 595)" = "$WF_LABEL" ] && [ -n "$(wf_digits)" ]'
  check "the forecast's month again: '$(wf_text 408 595)' shows the same digits ('$(wf_digits)')" \
    '[ "$(wf_text 408 595)" = "$WF_LABEL" ] && [ -n "$WF_DIGITS" ] && [ "$(wf_digits)" = "$WF_DIGITS" ]'
  check "the recalled forecast leaves the calculate button disabled" '! wf_enabled 597 558'
}
