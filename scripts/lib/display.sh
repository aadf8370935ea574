# Shared by the scripts that run Selvora in a real X window; source it.

# private_work NAME
#   Makes WORK, a new folder only this user can enter, for one run of the
#   script, and sees to it that at exit the program in APP_PID, the window
#   manager in WM_PID, the compositor in WESTON_PID and the X server in
#   XVFB_PID (each where set) are ended and WORK is removed. Call it from the
#   script itself, not in a subshell: it sets the EXIT trap.
private_work() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/selvora-$1-XXXXXX") || return 1
  chmod 700 "$WORK"
  APP_PID=
  WM_PID=
  WESTON_PID=
  XVFB_PID=
  trap end_private_work EXIT
}
end_private_work() {
  local pid
  for pid in "$APP_PID" "$WM_PID" "$WESTON_PID" "$XVFB_PID"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$WORK"
}

# start_xvfb WORKDIR SCREEN [DPI]
#   Starts a private X server (Xvfb) on a free display; SCREEN is like
#   1024x768x24. The server names its display once it is ready: then
#   XVFB_PID holds its process and DISPLAY is exported. Returns 1, with the
#   server's log on stderr, when it never came up or never took a client
#   (XVFB_PID is set either way, so the caller's cleanup can end it).
#
#   -noreset: by default Xvfb resets each time its last client leaves and
#   drops a client that connects during the reset; a check that asks the
#   server something (xdpyinfo) and then starts the program would race that
#   reset. A server that does not come up fails the caller: it is never
#   replaced by another, which would hide a fault of the harness.
start_xvfb() {
  local work=$1 screen=$2 dpi=${3:-96}
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 10 '[ -s "$work/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null'
  if [ -s "$work/display" ]; then
    export DISPLAY=:$(head -n1 "$work/display")
    x_server_answers && return 0
  fi
  cat "$work/xvfb.log" >&2
  return 1
}

# start_openbox WORKDIR
#   Starts openbox on $DISPLAY (its pid in WM_PID, its log in WORKDIR) and
#   waits until it has taken over the display, which it shows by naming
#   itself on the root window; returns 1 when it has not within 10 s.
start_openbox() {
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  WM_PID=$!
  wait_until 10 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

# True once the X server on $DISPLAY takes a client (up to 5 s).
x_server_answers() { wait_until 5 'xdpyinfo >/dev/null 2>&1'; }

# wait_until SECONDS CONDITION...
#   Runs CONDITION (a command and its arguments, or one string for eval)
#   every twentieth of a second until it succeeds; returns 1 when it has not
#   within SECONDS (whole or with decimals: 0.5). For whatever a test awaits:
#   a window, a property, a row in the hive, a part of the screen.
wait_until() {
  local deadline
  deadline=$(($(now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
  shift
  while :; do
    if [ $# -eq 1 ]; then eval "$1" && return 0; else "$@" && return 0; fi
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# now_ms: the wall clock in milliseconds.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# True when the machine has the German locale the checks and screenshots run in.
have_german_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }
