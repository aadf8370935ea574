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

# deb_same_bytes A B: two packages made from the same build are the same
# bytes (nothing of the moment of packing, such as a date, gets in).
deb_same_bytes() {
  cmp -s "$1" "$2" || { echo "  $(basename "$1") differs between two runs of cpack"; return 1; }
}
