#!/usr/bin/env bash
# The package leg: builds the Debian package the way Debian does
# (dpkg-buildpackage -b -us -uc over debian/, in a copy of this tree, as
# every such build writes beside its tree), twice, in two folders of
# different names, and checks that both give the same bytes; then checks what
# the package holds (desktop entry and metainfo validated, icons, manual
# pages), what it depends on, that lintian finds no error or warning in it
# and its dbgsym package, its dates, its symbols, and that the version and
# the home page are the ones CMakeLists.txt and debian/changelog keep
# (scripts/lib/deb-policy.sh); then really installs it, reads its manual page
# in English and German, starts /usr/games/selvora on a private X server
# until its window is mapped, and purges the package again.
#
# Each check prints ok/FAIL; the last line is "package: N passed, N failed".
# Needs root or sudo (apt-get installs and removes the package).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/packages.sh
. scripts/lib/checks.sh
. scripts/lib/deb-policy.sh
. scripts/lib/product.sh

app_id=io.github.selvora.Selvora
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

install_missing debhelper desktop-file-utils appstream dpkg-dev file lintian man-db xvfb xdotool x11-utils imagemagick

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

# --- Two builds of this tree in two folders -------------------------------------

# build_in DIR: copies the tree as git would commit it (tracked and new files,
# as they are now, without what .gitignore leaves out) to DIR/selvora and
# builds the packages there; they land in DIR.
build_in() {
  local dir=$1
  mkdir -p "$dir/selvora" &&
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -x -C "$dir/selvora" &&
    (cd "$dir/selvora" && DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -b -us -uc) >"$dir/build.log" 2>&1
}
first=$work/first
second=$work/the-second-build
echo "Building with dpkg-buildpackage -b -us -uc in $first ..."
check "dpkg-buildpackage -b -us -uc builds the packages" quiet "$work/build-first.log" build_in "$first"
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
arch=$(dpkg --print-architecture)
deb=$first/selvora_${version}_${arch}.deb
ddeb=$first/selvora-dbgsym_${version}_${arch}.deb
if ! check "it made selvora_${version}_$arch.deb, selvora-dbgsym_${version}_$arch.deb, the .buildinfo and the .changes" \
  test -f "$deb" -a -f "$ddeb" -a -f "$first/selvora_${version}_$arch.buildinfo" -a -f "$first/selvora_${version}_$arch.changes"; then
  ls -l "$first"
  tail -n 40 "$first/build.log" 2>/dev/null
  finish
fi
chmod 644 "$deb" "$ddeb"
# Configure writes a generated file only when its text changes: configured
# again, the finished build has nothing to do (scripts/run.sh run twice).
obj=$(find "$first/selvora" -maxdepth 1 -type d -name 'obj-*' | head -n1)
check "configured again, the package's build has nothing left to do" \
  '[ -n "$obj" ] && cmake "$obj" >"$work/reconfigure.log" 2>&1 && ninja -C "$obj" -n | tee "$work/rebuild.log" | grep -qx "ninja: no work to do."'
echo "Building again in $second ..."
check "a second build in another folder gives the same bytes, the package's and the dbgsym's" \
  'quiet "$work/build-second.log" build_in "$second" &&
   deb_same_bytes "$deb" "$second/$(basename "$deb")" && deb_same_bytes "$ddeb" "$second/$(basename "$ddeb")"'

# --- What the package holds --------------------------------------------------------

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
check "the package holds every expected file" has_all_files "$unpacked"
check "its PNG icons have the sizes of their folders" icons_have_their_sizes "$unpacked"
check "desktop-file-validate accepts the desktop entry" \
  quiet "$work/desktop-file-validate.log" desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
check "appstreamcli validate --no-net accepts the metainfo" \
  quiet "$work/appstream.log" appstreamcli validate --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml"
# The tree as a whole: metainfo, its launchable desktop entry and the icon.
check "appstreamcli validate-tree --no-net accepts the installed tree" \
  quiet "$work/appstream-tree.log" appstreamcli validate-tree --no-net "$unpacked/usr"
desktop_key() { sed -n "s/^$1=//p" "$unpacked/usr/share/applications/$app_id.desktop"; }
check "the desktop entry starts selvora, tried first (TryExec), with the icon named after the application id" \
  test "$(desktop_key TryExec)|$(desktop_key Exec)|$(desktop_key Icon)" = "selvora|selvora|$app_id"

check "lintian -EvIL +pedantic finds no error or warning in the packages and the .changes" \
  deb_lintian_clean "$work/lintian.log" "$first/selvora_${version}_$arch.changes"
sed 's/^/  lintian: /' "$work/lintian.log" | grep -v '^  lintian: N:'
check "selvora-dbgsym holds the symbols of usr/games/selvora under its build id" \
  deb_debug_symbols_for "$unpacked/usr/games/selvora" "$ddeb"
# The newest changelog entry's moment, which dpkg-buildpackage hands the
# build as SOURCE_DATE_EPOCH.
epoch=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
check "every file in the packages is dated the newest changelog entry ($(date -u -d "@${epoch:-0}" '+%F %T'))" \
  '[ -n "$epoch" ] && deb_dated "$epoch" "$deb" && deb_dated "$epoch" "$ddeb"'

# --- One version, one home page ------------------------------------------------------

metainfo=$unpacked/usr/share/metainfo/$app_id.metainfo.xml
check "debian/changelog's newest version ($version) is the project's ($(product_version)) and the package's ($(dpkg-deb -f "$deb" Version))" \
  '[ "$version" = "$(product_version)" ] && [ "$(dpkg-deb -f "$deb" Version)" = "$version" ]'
check "the metainfo's releases are debian/changelog's entries, version and day" \
  deb_releases_match debian/changelog "$metainfo"
homepage=$(product_define SELVORA_HOMEPAGE)
metainfo_homepage=$(sed -nE 's|.*<url type="homepage">([^<]*)</url>.*|\1|p' "$metainfo")
source_field=$(sed -n 's/^Source: //p' "$unpacked/usr/share/doc/selvora/copyright")
check "the package ($(dpkg-deb -f "$deb" Homepage)), the metainfo ($metainfo_homepage) and the copyright file ($source_field) name the home page of CMakeLists.txt ($homepage)" \
  '[ -n "$homepage" ] && [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] && [ "$metainfo_homepage" = "$homepage" ] && [ "$source_field" = "$homepage" ]'
# The menu's address is a UTF-16 literal in the program.
check "the program's menu opens that home page (the program holds it)" \
  'strings -a -el "$unpacked/usr/games/selvora" | grep -qxF "$homepage"'

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libsqlite3-0 qt6-qpa-plugins fonts-wine; do
  check "Depends names $needed" grep -qE "(^|, )$needed( |,|$)" <<<"$depends"
done
check "Suggests sqlite3, with which the README shows the stored forecasts" \
  grep -qE '(^|, )sqlite3( |,|$)' <<<"$(dpkg-deb -f "$deb" Suggests)"
sqlite_min=$(sed -nE 's/^set\(SELVORA_SQLITE_MIN_VERSION ([0-9.]+)\)$/\1/p' CMakeLists.txt)
check "debian/control builds against the SQLite CMakeLists.txt asks for (libsqlite3-dev (>= $sqlite_min))" \
  grep -qF "libsqlite3-dev (>= $sqlite_min)" debian/control

# --- Install, read, start, remove ---------------------------------------------------

if dpkg-query -W -f='${Status}' selvora 2>/dev/null | grep -q 'ok installed'; then
  echo "note: a selvora package was installed before; it is replaced and removed at the end"
fi
installed_by_us=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt-install.log" 2>&1 ||
  cat "$work/apt-install.log"
check "apt-get installs the package" \
  sh -c "dpkg-query -W -f='\${Status} \${Version}' selvora 2>/dev/null | grep -qx 'install ok installed $version'"

# man_page LANGUAGE: the page man shows for selvora in that language, as text.
man_page() { LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -L "$1" selvora 2>/dev/null; }
check "man selvora shows the English page" 'man_page en | grep -q "playful mood forecast for the month ahead"'
check "man selvora in German shows the German page" 'man_page de | grep -q "^BEZEICHNUNG"'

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
         [ ! -e /usr/share/applications/$app_id.desktop ] && [ ! -e /usr/share/man/man6/selvora.6.gz ]"

finish
