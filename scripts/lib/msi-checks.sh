# What the installer leg asks of the MSI and the program file in it beyond
# installing: how Windows Installer and the shell see them. Source it; each
# function is a condition for check() (scripts/lib/checks.sh), reads tables
# with msiinfo and says on its own output what it found wrong.

# msi_table MSI TABLE: the table's rows, tab-separated, without the three
# header lines and without carriage returns.
msi_table() { msiinfo export "$1" "$2" 2>/dev/null | tr -d '\r' | tail -n +4; }

# msi_summary_languages MSI LANGUAGE: the summary's Template is "x64;LANGUAGE"
# and the product's language (ProductLanguage) is LANGUAGE too.
msi_summary_languages() {
  local template product_language
  template=$(msiinfo suminfo "$1" | sed -n 's/^Template: //p')
  product_language=$(msi_table "$1" Property | awk -F'\t' '$1 == "ProductLanguage" { print $2 }')
  [ "$template" = "x64;$2" ] && [ "$product_language" = "$2" ] ||
    { echo "  Template '$template', ProductLanguage '$product_language'"; return 1; }
}

# msi_replaces_same_version MSI VERSION: the Upgrade table finds every
# installed build up to VERSION inclusive (attribute 0x200) and removes it
# (no "only detect", 0x2), and still refuses to replace a newer one.
msi_replaces_same_version() {
  local rows
  rows=$(msi_table "$1" Upgrade)
  awk -F'\t' -v v="$2" '$2 == "" && $3 == v && int($5 / 512) % 2 == 1 && int($5 / 2) % 2 == 0 { found = 1 } END { exit !found }' <<<"$rows" &&
    awk -F'\t' -v v="$2" '$2 == v && $3 == "" && int($5 / 2) % 2 == 1 && int($5 / 256) % 2 == 0 { found = 1 } END { exit !found }' <<<"$rows" ||
    { echo "  Upgrade rows:"; sed 's/^/    /' <<<"$rows"; return 1; }
}

# msi_launch_condition MSI CONDITION: the LaunchCondition table holds CONDITION.
msi_launch_condition() {
  msi_table "$1" LaunchCondition | awk -F'\t' -v c="$2" '$1 == c { found = 1 } END { exit !found }' ||
    { echo "  LaunchCondition:"; msi_table "$1" LaunchCondition | sed 's/^/    /'; return 1; }
}

# msi_property MSI NAME: the property's value.
msi_property() { msi_table "$1" Property | awk -F'\t' -v p="$2" '$1 == p { print $2 }'; }

# pe_file_version EXE: the version in the executable's version resource
# (VS_FIXEDFILEINFO's dwFileVersionMS and LS) as A.B.C.D.
pe_file_version() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no VS_FIXEDFILEINFO")
ms, ls = struct.unpack_from("<II", data, at + 8)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
PY
}

# msi_file_version MSI EXE: the File table gives selvora.exe the version
# that EXE's version resource carries, and the German language.
msi_file_version() {
  local row want
  row=$(msi_table "$1" File | awk -F'\t' '$3 == "selvora.exe" { print $5 "|" $6 }')
  want=$(pe_file_version "$2") || return 1
  [ "$row" = "$want|1031" ] || { echo "  File table: '$row', the executable: $want|1031"; return 1; }
}

# ico_sizes ICO: the sizes an icon file holds, "16 20 ..." in its order.
ico_sizes() { identify -format '%w ' "$1" 2>/dev/null | sed 's/ $//'; }

# exe_imports EXE: the DLLs the executable imports, lower case, one a line, sorted.
exe_imports() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort
}

# exe_resource_languages EXE: the languages of the executable's resources,
# one a line, each once ("1031" for a German program).
exe_resource_languages() { wrestool -l "$1" | sed -nE 's/.*--language=([0-9]+).*/\1/p' | sort -u; }

# exe_manifest_version EXE: the version in the manifest's assemblyIdentity
# of the program itself.
exe_manifest_version() {
  wrestool -x --raw --type=24 "$1" | tr -d '\r' |
    sed -nE 's/.*<assemblyIdentity type="win32" name="Selvora" version="([^"]*)".*/\1/p'
}

# msi_component_keyed_by_registry MSI COMPONENT: the component's key path is
# a row of the Registry table (attribute msidbComponentAttributesRegistryKeyPath,
# 4), never empty, so Windows Installer can tell whether it is installed.
msi_component_keyed_by_registry() {
  local row key_path attributes
  row=$(msi_table "$1" Component | awk -F'\t' -v c="$2" '$1 == c { print $4 "|" $6 }')
  attributes=${row%%|*} key_path=${row#*|}
  [ -n "$row" ] && [ -n "$key_path" ] && [ $((attributes & 4)) -eq 4 ] &&
    msi_table "$1" Registry | awk -F'\t' -v k="$key_path" -v c="$2" '$1 == k && $6 == c { found = 1 } END { exit !found }' ||
    { echo "  Component $2: attributes '$attributes', key path '$key_path'"; return 1; }
}

# msi_no_hash_for_versioned_files MSI: no file that carries a version has a
# row in MsiFileHash (Windows Installer compares versioned files by their
# version; the hash is for the others), and every unversioned file has one.
msi_no_hash_for_versioned_files() {
  local hashed wrong
  hashed=$(msi_table "$1" MsiFileHash | cut -f1)
  wrong=$(msi_table "$1" File | awk -F'\t' -v hashed="$hashed" '
    BEGIN { n = split(hashed, h, "\n"); for (i = 1; i <= n; i++) has[h[i]] = 1 }
    ($5 != "") == ($1 in has) { print "  " $1 " (version \"" $5 "\")" (($1 in has) ? " has a hash" : " has none") }')
  [ -z "$wrong" ] || { echo "$wrong"; return 1; }
}

# msi_sets_install_location MSI: a custom action sets ARPINSTALLLOCATION to
# the installation folder (type 51, a property set from formatted text) once
# the folders are resolved (after CostFinalize) and before the product is
# registered, so the entry under installed programs names the folder.
msi_sets_install_location() {
  local action at cost register
  action=$(msi_table "$1" CustomAction | awk -F'\t' '$2 == 51 && $3 == "ARPINSTALLLOCATION" && $4 == "[INSTALLDIR]" { print $1 }')
  at=$(msi_table "$1" InstallExecuteSequence | awk -F'\t' -v a="$action" '$1 == a { print $3 }')
  cost=$(msi_table "$1" InstallExecuteSequence | awk -F'\t' '$1 == "CostFinalize" { print $3 }')
  register=$(msi_table "$1" InstallExecuteSequence | awk -F'\t' '$1 == "RegisterProduct" { print $3 }')
  [ -n "$action" ] && [ -n "$at" ] && [ "$at" -gt "$cost" ] && [ "$at" -lt "$register" ] ||
    { echo "  custom action '$action' at '$at' (CostFinalize $cost, RegisterProduct $register)"; return 1; }
}

# msi_launch_message MSI CONDITION: the message the launch condition refuses with.
msi_launch_message() { msi_table "$1" LaunchCondition | awk -F'\t' -v c="$2" '$1 == c { print $2 }'; }

# msi_file_in MSI NAME COMPONENT: the File table installs NAME in COMPONENT.
msi_file_in() {
  msi_table "$1" File | awk -F'\t' -v n="$2" -v c="$3" '$3 == n && $2 == c { found = 1 } END { exit !found }' ||
    { echo "  File table:"; msi_table "$1" File | sed 's/^/    /'; return 1; }
}
