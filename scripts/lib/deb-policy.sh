# What Debian asks of a package beyond its files, for the package leg; source
# it. Each function is a condition for check() (scripts/lib/checks.sh) and
# says on its own output what it found wrong.

# deb_lintian_clean LOG DEB...: lintian, pedantic and with experimental tags
# (-EvIL +pedantic), finds no error and no warning in the packages; all its
# lines go to LOG, the errors and warnings are shown. Informational tags
# pass. Fails too when lintian itself could not check them.
deb_lintian_clean() {
  local log=$1 status
  shift
  lintian -EvIL +pedantic "$@" >"$log" 2>&1
  status=$?
  grep -E '^[EW]: ' "$log" && return 1
  # lintian's status is 1 for tags that are not errors too; 2 and above is
  # lintian failing.
  [ "$status" -le 1 ] || { cat "$log"; return 1; }
}

# deb_dated EPOCH DEB: every file and folder in the package, and the
# package's own members, carry the time EPOCH (seconds since 1970).
deb_dated() {
  local epoch=$1 deb=$2 want wrong
  want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  wrong=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time -f - |
    awk -v want="$want" '$4 " " $5 != want { print "  " $4 " " $5 " " $6 }')
  [ -z "$wrong" ] || { echo "  not dated $want:"; head -n5 <<<"$wrong"; return 1; }
  wrong=$(TZ=UTC ar tv "$deb" 2>/dev/null | awk '{ print $4 " " $5 " " $6 " " $7 }' | sort -u)
  # ar's form: "Dec 15 00:00 2026" (no seconds); compare that.
  [ "$wrong" = "$(date -u -d "@$epoch" '+%b %e %H:%M %Y' | tr -s ' ')" ] ||
    { echo "  members dated: $wrong"; return 1; }
}

# deb_debug_symbols_for BINARY DDEB: the debug-symbols package holds the
# symbols of BINARY (an unpacked ELF file) under its build id, where gdb
# looks for them, and says so in its Build-Ids field.
deb_debug_symbols_for() {
  local binary=$1 ddeb=$2 id
  id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || { echo "  $binary has no build id"; return 1; }
  dpkg-deb -c "$ddeb" | grep " \./usr/lib/debug/\.build-id/${id:0:2}/${id:2}\.debug$" >/dev/null ||
    { echo "  no usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug in $(basename "$ddeb")"; return 1; }
  [ "$(dpkg-deb -f "$ddeb" Build-Ids)" = "$id" ] ||
    { echo "  Build-Ids: '$(dpkg-deb -f "$ddeb" Build-Ids)', the binary's: $id"; return 1; }
}

# deb_same_bytes A B: two packages built from the same sources are the same
# bytes (nothing of the moment of building, such as a date, and nothing of
# the folder built in, such as a path, gets in). Where they differ, says how
# (diffoscope, when installed, shows in which file).
deb_same_bytes() {
  cmp -s "$1" "$2" && return 0
  echo "  $(basename "$1") differs between the two builds"
  if command -v diffoscope >/dev/null; then diffoscope --text - "$1" "$2" 2>/dev/null | head -n 40; fi
  return 1
}

# deb_releases_match CHANGELOG METAINFO: the AppStream metainfo's releases
# are the Debian changelog's entries, newest first: the same versions with
# the same days.
deb_releases_match() {
  local changelog=$1 metainfo=$2 from_changelog from_metainfo
  from_changelog=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 |
    awk '/^Version: / { v = $2 } /^Date: / { sub(/^Date: /, ""); print v " " $0 }' |
    while read -r v d; do echo "$v $(date -u -d "$d" +%F)"; done)
  from_metainfo=$(grep -o '<release [^>]*>' "$metainfo" |
    sed -E 's/.*version="([^"]*)".*date="([^"]*)".*/\1 \2/')
  [ -n "$from_changelog" ] && [ "$from_changelog" = "$from_metainfo" ] ||
    { echo "  debian/changelog: $(tr '\n' ';' <<<"$from_changelog") metainfo: $(tr '\n' ';' <<<"$from_metainfo")"; return 1; }
}
