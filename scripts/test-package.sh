#!/usr/bin/env bash
# The package leg: builds Selvora for release (build/package), installs it
# into a staging dir and validates the desktop entry and the AppStream
# metainfo, makes the Debian package and its debug symbols with CPack, checks
# what they hold, what they depend on, that lintian finds no error or warning
# and that packing again gives the same bytes (scripts/lib/deb-policy.sh),
# then really installs it, starts /usr/games/selvora on a private X server
# until its window is mapped, and removes the package again.
#
# Each check prints ok/FAIL; the last line is "package: N passed, N failed".
# Needs root or sudo (apt-get installs and removes the package).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/packages.sh
. scripts/lib/checks.sh
. scripts/lib/deb-policy.sh

app_id=io.github.selvora.Selvora
build=build/package
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

install_missing desktop-file-utils appstream dpkg-dev file lintian xvfb xdotool x11-utils imagemagick

private_work package
work=$WORK
chmod 755 "$work"  # apt reads the package from here as its own user
installed_by_us=
end_package() {
  end_private_work
  if [ -n "$installed_by_us" ] && dpkg-query -W -f='${Status}' selvora 2>/dev/null | grep -q 'ok installed'; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq selvora >/dev/null 2>&1
  fi
}
trap end_package EXIT

quiet() {  # log file, then a command whose output is shown only when it fails
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}
finish() {
  checks_summary package
  exit
}

# Every file the package puts in place, below /usr.
expected=(
  games/selvora
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  share/doc/selvora/copyright
  share/doc/selvora/changelog.gz
  share/man/man6/selvora.6.gz
  share/man/de/man6/selvora.6.gz
)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done

# All expected files under ROOT/usr; names the missing ones.
has_all_files() {
  local root=$1 f lost=()
  for f in "${expected[@]}"; do [ -f "$root/usr/$f" ] || lost+=("$f"); done
  [ ${#lost[@]} -eq 0 ] || { echo "  missing: ${lost[*]}"; return 1; }
  [ -x "$root/usr/games/selvora" ] || { echo "  usr/games/selvora is not executable"; return 1; }
}

# Each bitmap icon is as large as the folder it sits in says.
icons_have_their_sizes() {
  local root=$1 size got ok=0
  for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" 2>/dev/null)
    [ "$got" = "${size}x${size}" ] || { echo "  ${size}x${size} icon is '$got'"; ok=1; }
  done
  return "$ok"
}

# --- Build and staged install -------------------------------------------------

echo "Building (RelWithDebInfo, the package preset) in $build ..."
if ! { cmake --preset package >"$work/configure.log" 2>&1 &&
       cmake --build "$build" >"$work/build.log" 2>&1; }; then
  cat "$work/configure.log" "$work/build.log"
  check "release build" false
  finish
fi

stage=$work/stage
check "cmake --install into a staging dir" \
  quiet "$work/install.log" env DESTDIR="$stage" cmake --install "$build"
check "staged install holds every expected file" has_all_files "$stage"
check "staged PNG icons have the sizes of their folders" icons_have_their_sizes "$stage"
check "desktop-file-validate accepts the desktop entry" \
  quiet "$work/desktop-file-validate.log" desktop-file-validate "$stage/usr/share/applications/$app_id.desktop"
check "appstreamcli validate --no-net accepts the metainfo" \
  quiet "$work/appstream.log" appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml"
# The tree as a whole: metainfo, its launchable desktop entry and the icon.
check "appstreamcli validate-tree --no-net accepts the installed tree" \
  quiet "$work/appstream-tree.log" appstreamcli validate-tree --no-net "$stage/usr"

desktop_key() { sed -n "s/^$1=//p" "$stage/usr/share/applications/$app_id.desktop"; }
check "desktop entry starts selvora with the icon named after the application id" \
  test "$(desktop_key Exec)|$(desktop_key Icon)" = "selvora|$app_id"

# --- The Debian package -------------------------------------------------------

rm -f "$build"/selvora_*.deb "$build"/selvora-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || cat "$work/cpack.log"
debs=("$build"/selvora_*.deb)
ddebs=("$build"/selvora-dbgsym_*.ddeb)
if ! check "cpack made one selvora_*.deb" test -f "${debs[0]}" -a "${#debs[@]}" -eq 1; then
  cat "$work/cpack.log"
  finish
  exit 1
fi
deb=$work/$(basename "${debs[0]}")
cp "${debs[0]}" "$deb"
chmod 644 "$deb"
echo "built: $(basename "$deb")"
ddeb=
if check "cpack made one selvora-dbgsym_*.ddeb beside it" test -f "${ddebs[0]}" -a "${#ddebs[@]}" -eq 1; then
  ddeb=$work/$(basename "${ddebs[0]}")
  cp "${ddebs[0]}" "$ddeb"
fi

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
check "the package holds every expected file" has_all_files "$unpacked"

check "lintian -EvIL +pedantic finds no error or warning in the packages" \
  deb_lintian_clean "$work/lintian.log" "$deb" ${ddeb:+"$ddeb"}
sed 's/^/  lintian: /' "$work/lintian.log"
[ -z "$ddeb" ] || check "selvora-dbgsym holds the symbols of usr/games/selvora under its build id" \
  deb_debug_symbols_for "$unpacked/usr/games/selvora" "$ddeb"
# The newest release's day, as the build's cpack project file sets it.
epoch=$(sed -nE 's/.*set\(ENV\{SOURCE_DATE_EPOCH\} ([0-9]+)\).*/\1/p' "$build/packaging/cpack-project.cmake")
check "every file in the packages is dated the newest release's day ($(date -u -d "@${epoch:-0}" +%F))" \
  '[ -n "$epoch" ] && deb_dated "$epoch" "$deb" && { [ -z "$ddeb" ] || deb_dated "$epoch" "$ddeb"; }'
mkdir "$work/again"
(cd "$build" && cpack -G DEB -B "$work/again") >"$work/cpack-again.log" 2>&1 || cat "$work/cpack-again.log"
check "cpack run again makes the same bytes" \
  'deb_same_bytes "$deb" "$work/again/$(basename "$deb")" && { [ -z "$ddeb" ] || deb_same_bytes "$ddeb" "$work/again/$(basename "$ddeb")"; }'

version=$(dpkg-deb -f "$deb" Version)
newest_release=$(grep -o '<release [^>]*version="[^"]*"' "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" |
  head -n1 | sed -E 's/.*version="([^"]*)"/\1/')
check "metainfo's newest release ($newest_release) is the package version ($version)" \
  test "$newest_release" = "$version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libsqlite3-0 qt6-qpa-plugins fonts-wine; do
  check "Depends names $needed" grep -qE "(^|, )$needed( |,|$)" <<<"$depends"
done
sqlite_min=$(sed -nE 's/^set\(SELVORA_SQLITE_MIN_VERSION ([0-9.]+)\)$/\1/p' CMakeLists.txt)
check "Depends asks for the SQLite CMakeLists.txt names (libsqlite3-0 (>= $sqlite_min))" \
  grep -qF "libsqlite3-0 (>= $sqlite_min)" <<<"$depends"

# --- Install, start, remove ---------------------------------------------------

if dpkg-query -W -f='${Status}' selvora 2>/dev/null | grep -q 'ok installed'; then
  echo "note: a selvora package was installed before; it is replaced and removed at the end"
fi
installed_by_us=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt-install.log" 2>&1 ||
  cat "$work/apt-install.log"
check "apt-get installs the package" \
  sh -c "dpkg-query -W -f='\${Status} \${Version}' selvora 2>/dev/null | grep -qx 'install ok installed $version'"

start_xvfb "$work" 1024x768x24
display=${DISPLAY:-}
mkdir -p "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
DISPLAY=$display XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime /usr/games/selvora >"$work/app.log" 2>&1 &
APP_PID=$!
window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --class selvora 2>/dev/null | head -n1)
check "the installed /usr/games/selvora maps its window" test -n "$window"
if [ -n "$window" ]; then
  wm_class=$(DISPLAY=$display xprop -id "$window" WM_CLASS)
  check "the window's WM_CLASS ($wm_class) holds the entry's StartupWMClass" \
    grep -q "\"$(desktop_key StartupWMClass)\"" <<<"$wm_class"
  check "the window carries the program icon (_NET_WM_ICON)" \
    sh -c "DISPLAY=$display xprop -id $window _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = '"
else
  cat "$work/app.log"
fi
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
APP_PID=

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq selvora >"$work/apt-remove.log" 2>&1 ||
  cat "$work/apt-remove.log"
check "apt-get removes the package and its files" \
  sh -c "! dpkg-query -W -f='\${Status}' selvora 2>/dev/null | grep -q 'ok installed' && [ ! -e /usr/games/selvora ] &&
         [ ! -e /usr/share/applications/$app_id.desktop ]"

finish
