# shellcheck shell=bash
# A private Weston (Wayland compositor) for scripts that run Selvora on
# Wayland; source it. Weston runs headless with its pixman (CPU) renderer and
# its desktop shell, as a user's session does minus the screen; input and
# screenshots go through the selvora-input module (tests/wayland/input_module.c).

# build_weston_module OUT: builds the input module into OUT when it is missing
# or older than its source. Needs cc and libweston-10-dev.
build_weston_module() {
  local out=$1 src=tests/wayland/input_module.c
  [ -f "$out" ] && [ "$out" -nt "$src" ] && return 0
  mkdir -p "$(dirname "$out")"
  # shellcheck disable=SC2046 # pkg-config prints several words on purpose
  cc -std=c11 -O2 -Wall -Wextra -Werror -shared -fPIC \
    $(pkg-config --cflags libweston-10 libweston-desktop-10 wayland-server) \
    "$src" -o "$out" \
    $(pkg-config --libs libweston-10 libweston-desktop-10 wayland-server)
}

WESTON_DESKTOP_COLOUR='#204a87'

# start_weston WORK MODULE WIDTH HEIGHT [SCALE]
#   Starts Weston with one output of WIDTH x HEIGHT logical pixels at the
#   whole-number SCALE (default 1): the output has SCALE x SCALE pixels to
#   each logical one, and clients draw at that scale. It runs on its own
#   runtime folder WORK/runtime and socket, with the
#   input module's FIFOs in WORK/control held open on descriptors 3
#   (commands) and 4 (replies). Exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY
#   and sets WESTON_PID once the module answers. Returns 1, with Weston's
#   log on stderr, when it never came up (WESTON_PID is set either way, so
#   the caller's cleanup can end it). It returns only once the desktop is
#   drawn at full strength: the bottom right corner of the output, which no
#   panel or window covers, shows WESTON_DESKTOP_COLOUR exactly.
start_weston() {
  local work=$1 module=$2 width=$3 height=$4 scale=${5:-1}
  mkdir -p "$work/runtime" "$work/control"
  chmod 700 "$work/runtime"
  mkfifo "$work/control/in" "$work/control/out"
  exec 3<>"$work/control/in" 4<>"$work/control/out"
  # A plain desktop in WESTON_DESKTOP_COLOUR (no wallpaper to tell windows
  # from), no idle lock, no on-screen keyboard, the US layout the module's
  # "type" assumes. No start-up fade: by default the shell fades the whole
  # output in from black over about a second, and every grab taken then
  # would be darkened (a program started in a running session never sees it).
  cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff${WESTON_DESKTOP_COLOUR#\#}
startup-animation=none
locking=false
[input-method]
path=
[keyboard]
keymap_layout=us
EOF
  export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=wayland-selvora
  SELVORA_WESTON_CONTROL=$work/control weston --backend=headless-backend.so --use-pixman \
    --width="$width" --height="$height" --scale="$scale" --socket="$WAYLAND_DISPLAY" --config="$work/weston.ini" \
    --modules="$module" --log="$work/weston.log" >"$work/weston.out" 2>&1 &
  WESTON_PID=$!
  local reply answered= corner=$work/corner.ppm seen=
  for _ in $(seq 100); do
    kill -0 "$WESTON_PID" 2>/dev/null || break
    if [ -z "$answered" ] && [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then
      reply=$(wl_cmd list) && [ "${reply##*$'\n'}" = end ] && answered=1
    fi
    if [ -n "$answered" ] && wl_shot $((width * scale - 1)) $((height * scale - 1)) 1 1 "$corner"; then
      seen=$(ppm_last_pixel "$corner")
      [ "$seen" = "$WESTON_DESKTOP_COLOUR" ] && return 0
    fi
    sleep 0.1
  done
  [ -n "$answered" ] && echo "start_weston: the desktop never showed $WESTON_DESKTOP_COLOUR (last seen: ${seen:-nothing})" >&2
  cat "$work/weston.log" "$work/weston.out" >&2 2>/dev/null
  return 1
}

# ppm_last_pixel FILE: the colour of the last pixel of a binary PPM (8 bits
# a channel) as #rrggbb.
ppm_last_pixel() {
  # shellcheck disable=SC2046 # od prints the three bytes as three words
  printf '#%02x%02x%02x\n' $(tail -c 3 "$1" | od -An -tu1)
}

# wl_cmd COMMAND...: one command to the input module; prints its reply (for
# "list" every line up to "end"). Fails when no reply comes within 5 s.
wl_cmd() {
  local line
  echo "$*" >&3
  while read -r -t 5 -u 4 line; do
    echo "$line"
    if [ "$1" != list ] || [ "$line" = end ]; then return 0; fi
  done
  return 1
}

# wl_cmds LINES: several commands, one a line (each line ending in a
# newline), sent at once; prints their replies. None may be "list".
wl_cmds() {
  local line n
  n=$(printf '%s' "$1" | grep -c '')
  printf '%s' "$1" >&3
  for ((; n > 0; n--)); do
    read -r -t 5 -u 4 line || return 1
    echo "$line"
  done
}

# wl_shot X Y W H FILE: a rectangle of the compositor's output, as it was
# last drawn, into FILE (binary PPM, an absolute path: Weston writes it); X Y
# W H in the output's own pixels.
wl_shot() {
  local reply
  echo "shot $1 $2 $3 $4 $5" >&3
  read -r -t 5 -u 4 reply && [ "$reply" = ok ]
}
