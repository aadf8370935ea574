# Shared by the scripts that run Selvora in a real X window; source it.

# private_work NAME
#   Makes WORK, a new folder only this user can enter, for one run of the
#   script, and sees to it that at exit the program in APP_PID and the X
#   server in XVFB_PID (each where set) are ended and WORK is removed. Call it
#   from the script itself, not in a subshell: it sets the EXIT trap.
private_work() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/selvora-$1-XXXXXX") || return 1
  chmod 700 "$WORK"
  APP_PID=
  XVFB_PID=
  trap end_private_work EXIT
}
end_private_work() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}

# start_xvfb WORKDIR SCREEN [DPI]
#   Starts a private X server (Xvfb) on a free display; SCREEN is like
#   1024x768x24. The server names its display once it is ready: then
#   XVFB_PID holds its process and DISPLAY is exported. Returns 1, with the
#   server's log on stderr, when it never came up or never took a client
#   (XVFB_PID is set either way, so the caller's cleanup can end it).
start_xvfb() {
  local work=$1 screen=$2 dpi=${3:-96} attempt
  # A server that named its display but does not answer on it (seen once
  # right after another leg's server on the same number went away) is
  # replaced by a new one on the next free number.
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ ! -s "$work/display" ]; then
      cat "$work/xvfb.log" >&2
      return 1
    fi
    export DISPLAY=:$(head -n1 "$work/display")
    x_server_answers && return 0
    echo "start_xvfb: $DISPLAY does not answer (attempt $attempt), starting another server" >&2
    cat "$work/xvfb.log" >&2
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  done
  return 1
}

# True once the X server on $DISPLAY takes a client (up to 5 s); true at once
# where xdpyinfo (x11-utils) is missing, as the server named its display.
x_server_answers() {
  command -v xdpyinfo >/dev/null || return 0
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# True when the machine has the German locale the checks and screenshots run in.
have_german_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }
