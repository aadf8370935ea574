# Shared by the scripts that run Selvora's Windows executable under Wine on
# this machine (64-bit only: Debian's wine64, no 32-bit support); source it.
# Every run gets a fresh prefix of its own, so no registry state carries over
# and no real machine's registry is ever touched.

# Debian keeps the 64-bit loader and the server outside PATH.
WINE64=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# new_wine_prefix DIR [DPI]
#   Makes the empty folder DIR a new Wine prefix and exports WINEPREFIX and
#   the settings every run shares: no Mono or Gecko installers, no menu entries
#   or file associations written into the Linux desktop (winemenubuilder), no
#   debug chatter. Links Wine's own fonts into the prefix's Fonts folder (on
#   Debian a fresh prefix does not find them, and Tahoma would fall back to
#   another face with other widths) and sets the prefix's dots per inch
#   (Wine's LogPixels; default 96). Needs no display: it runs without one
#   and ends the prefix's processes before it returns, so that the first
#   program started afterwards brings up Wine's desktop on the caller's
#   DISPLAY (a desktop started without a display would stay without one, and
#   no window would ever show). Returns 1, with wineboot's output on stderr,
#   when the prefix could not be made.
new_wine_prefix() {
  local dir=$1 dpi=${2:-96} font
  export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY "$WINE64" wineboot -i >"$dir/wineboot.log" 2>&1; then
    cat "$dir/wineboot.log" >&2
    return 1
  fi
  for font in /usr/share/wine/fonts/*.ttf; do
    ln -sf "$font" "$dir/drive_c/windows/Fonts/"
  done
  DISPLAY= wine_set_dpi "$dpi"
  wine_end_session
}

# wine_end_session: waits (up to a minute) until the prefix's session has
# ended by itself, which it does once its last program has; only then is it
# killed. A kill while the session is still bringing up its own processes
# can leave one that starts a new session after the kill, on whatever
# display it had (here: none), and a program started later joins that
# session and gets no window.
wine_end_session() {
  timeout 60 "$WINESERVER" -w 2>/dev/null || wine_stop
}

# wine_set_dpi DPI: the dots per inch that programs started from now on are
# told (Wine ignores the X server's own setting).
wine_set_dpi() {
  "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# What Wine says of the programs the legs start, kept beside their output:
# its errors, process starts and the libraries loaded (enough to see where a
# start stopped, little enough not to slow it).
WINE_LOG_CHANNELS=err+all,+process,+loaddll

# wine_keep_state FILE: the prefix's processes and the X server's windows as
# they are now, for a run that failed.
wine_keep_state() {
  {
    echo "--- processes"
    ps -eo pid,ppid,etimes,stat,pcpu,args | grep -iE 'wine|\.exe' | grep -v grep
    echo "--- X windows on $DISPLAY"
    xwininfo -root -tree 2>&1 | head -n 60
  } >"$1" 2>&1
}

# wine_stop: ends every process of the prefix and waits for its server.
wine_stop() {
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  return 0
}

# wine_launcher FILE EXE: writes FILE, a one-line program that runs EXE
# under wine64 and becomes its Wine process (for bench_spawn, which starts
# programs without arguments).
wine_launcher() {
  printf '#!/bin/sh\nexec "%s" "%s"\n' "$WINE64" "$2" >"$1" && chmod +x "$1"
}

# wine_reg_values KEY [VIEW]
#   Prints every REG_SZ value of KEY as NAME=DATA, one a line, in UTF-8, as
#   `reg query` reports them. VIEW is /reg:32 or /reg:64, the registry view
#   to look in (default: reg's own, the 64-bit one). reg writes the console's
#   OEM code page (850 in a German locale, 437 otherwise; the two agree on the
#   umlauts and ß).
wine_reg_values() {
  "$WINE64" reg query "$@" 2>/dev/null | iconv -f CP850 -t UTF-8 | tr -d '\r' |
    awk -v sep='    REG_SZ    ' '{ i = index($0, sep); if (i > 4) print substr($0, 5, i - 5) "=" substr($0, i + length(sep)) }'
}

# wine_build_tool SOURCE OUTPUT
#   Cross-builds one of our own single-file helper programs (plain Win32, no
#   library beyond the system's) when OUTPUT is missing or older than SOURCE.
wine_build_tool() {
  local source=$1 output=$2
  [ -f "$output" ] && [ "$output" -nt "$source" ] && return 0
  mkdir -p "$(dirname "$output")"
  x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -municode -static -s "$source" -o "$output" -lgdi32
}
