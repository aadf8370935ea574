#!/usr/bin/env bash
# The installer leg: Selvora's MSI (scripts/package-windows.sh) installed,
# used and removed under Wine, in a fresh prefix on a private X server:
#   - the MSI carries the product name, publisher and version kept in
#     CMakeLists.txt;
#   - a silent install (msiexec /i ... /qn) puts selvora.exe into
#     Program Files\Selvora, the shortcut "Selvora" with the program icon into
#     the Start menu, and an entry under installed programs (the registry's
#     Uninstall key);
#   - the program started through that shortcut shows its window and saves one
#     whole forecast, driven with xdotool (tests/outside/drive.py's scenario
#     over its Wine adapter); what the program and Wine said is kept in
#     build/test/test-logs/windows-installer, and where the window did not show,
#     the prefix's processes and the X windows at that moment;
#   - a silent removal (msiexec /x {product code} /qn, what the entry's
#     UninstallString runs) takes the files, the shortcut and the entry away
#     and leaves the forecast in HKLM\SOFTWARE\DERIVIDIDE.
#   - the MSI carries the forecasts' key (32-bit view, permanent) and its
#     permission table (MsiLockPermissionsEx: the local Users group, by its
#     SID, may read the key and set values); after the install the key is
#     there, and what Wine made of its security is printed (Wine applies no
#     registry permissions, so that is shown, not checked);
#   - signed: built here with a throwaway self-signed certificate (openssl),
#     time-stamped by a throwaway time-stamp authority on 127.0.0.1
#     (openssl ts behind scripts/lib/tsa.py), selvora.exe and the MSI carry
#     signatures and time stamps that `osslsigncode verify` accepts against
#     those certificates; the first build signs with a PKCS#12 file and
#     Debian 12's own osslsigncode 2.5-4 (fetched with apt-get download into
#     build/ when the installed one is another version), the rebuild with the
#     same key on a software PKCS#11 token (softhsm2) and the installed
#     osslsigncode (scripts/lib/signing-fixtures.sh);
#   - the MSI as Windows Installer and the shell read it
#     (scripts/lib/msi-checks.sh): the summary's language is the product's
#     (German), the File table carries the executable's version, the launch
#     condition asks for 64-bit Windows 8.1, which a prefix posing as
#     Windows 7 meets with a refusal and its German message, the entry's
#     links and install location, the forecasts' key as its component's key
#     path, no file hash for the versioned selvora.exe, the licence notices
#     (Lizenzen.txt) installed beside it, the icon's eight sizes, the
#     executable's resources all German, its manifest's version the
#     product's, and it imports only DLLs every Windows has;
#   - a rebuild of the same version installed over the first replaces it:
#     one entry under installed programs, the new build's product code and
#     file, and the forecast saved before is still there.
#
#   scripts/test-windows-installer.sh [MSI | EXE]
#
# Without an argument, or with a built selvora.exe, scripts/package-windows.sh
# builds the MSI (from that executable), signed as above; a given MSI is taken
# as it is, and the signature checks are left out. Ends with
# "windows-installer: N passed, N failed"; exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/wine.sh
. scripts/lib/checks.sh
. scripts/lib/product.sh
. scripts/lib/signing-fixtures.sh
. scripts/lib/msi-checks.sh

leg=windows-installer
msi=${1:-}
exe=
if [[ "$msi" != *.msi ]]; then exe=$msi msi=; fi
signing=
old_signer=
TSA_PID=
end_signing() {
  tsa_stop
  [ -z "$signing" ] || rm -rf "$signing"
}
if [ -z "$msi" ]; then
  # Throwaway certificates, valid for a day, in a private folder; the
  # time-stamp authority stops by itself, and at the latest when this ends.
  signing=$(mktemp -d "${TMPDIR:-/tmp}/selvora-signing-XXXXXX")
  trap end_signing EXIT
  if check "openssl makes throwaway code-signing and time-stamping certificates" signing_certificates "$signing" &&
    check "a time-stamp authority (openssl ts) answers on 127.0.0.1" tsa_start "$signing"; then
    echo "time-stamp authority: $TSA_URL"
    old_signer=$(osslsigncode_of_debian12 "$PWD/build/osslsigncode-$OSSLSIGNCODE_DEBIAN12")
    check "Debian 12's own osslsigncode $OSSLSIGNCODE_DEBIAN12 is at hand (${old_signer:-none}, version $(osslsigncode_version "${old_signer:-false}"))" \
      '[ "$(osslsigncode_version "${old_signer:-false}")" = "${OSSLSIGNCODE_DEBIAN12%-*}" ]'
    echo "the installed osslsigncode: $(osslsigncode_version osslsigncode)"
    msi=$(SELVORA_OSSLSIGNCODE=${old_signer:-osslsigncode-missing} SELVORA_SIGN_PFX=$signing/cert.pfx \
      SELVORA_SIGN_PASSWORD=wegwerf SELVORA_SIGN_TIMESTAMP=$TSA_URL scripts/package-windows.sh ${exe:+"$exe"} | tail -n1)
  fi
fi
if ! check "scripts/package-windows.sh builds the installer" '[ -f "$msi" ]'; then
  checks_summary "$leg"
  exit 1
fi
msi=$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")
logs=${SELVORA_TEST_LOGS:-build/test/test-logs}/windows-installer
rm -rf "$logs"
mkdir -p "$logs"
reader=$PWD/build/windows-outside/read_window.exe
check "our window reader tests/outside/read_window.cpp builds" wine_build_tool tests/outside/read_window.cpp "$reader"
private_work windows-installer
work=$WORK
# private_work's exit handler replaced the one above: both run now.
trap 'end_signing; wine_stop; end_private_work' EXIT
if have_german_locale; then export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8; fi
WF_KEY='HKLM\SOFTWARE\DERIVIDIDE'
wf_stored() { wine_reg_values "$WF_KEY" /reg:32; }
first_msi=$work/first.msi
cp "$msi" "$first_msi"

# --- Signatures -------------------------------------------------------------------
# verified FILE [OSSLSIGNCODE]: checked by the installed osslsigncode, or the one named.
verified() { signature_verified "$1" "$signing" "$work/verify.log" "${2:-osslsigncode}"; }
if [ -n "$signing" ]; then
  check "signed by osslsigncode $OSSLSIGNCODE_DEBIAN12, selvora.exe as packaged carries a valid, time-stamped signature (verified by both versions)" \
    'verified build/windows-package/selvora.exe "$old_signer" && verified build/windows-package/selvora.exe'
  check "signed by osslsigncode $OSSLSIGNCODE_DEBIAN12, the MSI carries a valid, time-stamped signature (verified by both versions)" \
    'verified "$msi" "$old_signer" && verified "$msi"'
  grep -E "^(Timestamp time|Timestamp Server Signature verification):" "$work/verify.log" | sed 's/^/  /'
fi

# --- How Windows reads the MSI and the program --------------------------------------
check "the summary's language is the product's, German (Template x64;1031, ProductLanguage 1031)" \
  msi_summary_languages "$msi" 1031
check "the File table gives selvora.exe the version of its version resource, and German" \
  msi_file_version "$msi" build/windows-package/selvora.exe
check "installing replaces any installed build up to this version, the same one included, and refuses over a newer one" \
  msi_replaces_same_version "$msi" "$(product_version)"
launch_condition='Installed OR VersionNT64 >= 603'
check "a launch condition asks for 64-bit Windows 8.1 or later ($launch_condition)" \
  msi_launch_condition "$msi" "$launch_condition"
refusal=$(msi_launch_message "$msi" "$launch_condition")
check "and refuses in German: '$refusal'" '[ "$refusal" = "Selvora braucht Windows 8.1 oder neuer (64 Bit)." ]'
check "the forecasts' key is the key path of its component (no empty key path)" \
  msi_component_keyed_by_registry "$msi" ForecastKey
check "no file hash for a file with a version (selvora.exe), one for each without (Lizenzen.txt)" \
  msi_no_hash_for_versioned_files "$msi"
check "ARPINSTALLLOCATION is set to the installation folder after CostFinalize" msi_sets_install_location "$msi"
check "the licence notices Lizenzen.txt go into the program's folder, with selvora.exe" \
  msi_file_in "$msi" Lizenzen.txt Program
notices=packaging/windows/Lizenzen.txt
check "the licence notices carry the licences of zlib, winpthreads and the mingw-w64 run-time" \
  'grep -q "^2\. zlib$" "$notices" && grep -q "^3\. winpthreads" "$notices" && grep -q "^4\. The mingw-w64 runtime$" "$notices" &&
   grep -q "Jean-loup Gailly" "$notices" && grep -q "Lockless Inc" "$notices"'
check "the entry's links: ARPURLINFOABOUT $(msi_property "$msi" ARPURLINFOABOUT), ARPHELPLINK $(msi_property "$msi" ARPHELPLINK)" \
  '[ "$(msi_property "$msi" ARPURLINFOABOUT)" = "$(product_define SELVORA_HOMEPAGE)" ] && [ "$(msi_property "$msi" ARPHELPLINK)" = "$(product_define SELVORA_SUPPORT)" ]'
check "the program icon holds 16, 20, 24, 32, 40, 48, 64 and 256 pixels ($(ico_sizes resources/selvora.ico))" \
  '[ "$(ico_sizes resources/selvora.ico)" = "16 20 24 32 40 48 64 256" ]'
check "every resource of selvora.exe is German (language $(exe_resource_languages build/windows-package/selvora.exe | tr '\n' ' '))" \
  '[ "$(exe_resource_languages build/windows-package/selvora.exe)" = 1031 ]'
check "the manifest names the version of CMakeLists.txt ($(exe_manifest_version build/windows-package/selvora.exe))" \
  '[ "$(exe_manifest_version build/windows-package/selvora.exe)" = "$(product_version).0.0" ]'
imports=$(exe_imports build/windows-package/selvora.exe | tr '\n' ' ')
check "selvora.exe imports only DLLs of Windows itself, the C run-time msvcrt.dll among them ($imports)" \
  '[ "$imports" = "advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll " ]'

# --- The forecasts' key and its permissions --------------------------------------
msiinfo export "$msi" Registry >"$work/registry.idt" 2>/dev/null
msiinfo export "$msi" Component >"$work/component.idt" 2>/dev/null
msiinfo export "$msi" MsiLockPermissionsEx >"$work/permissions.idt" 2>/dev/null
registry_row=$(awk -F'\t' '$1 == "ForecastKey" { print $2 "|" $3 "|" $4 "|" $5 "|" $6 }' "$work/registry.idt" | tr -d '\r')
component_attributes=$(awk -F'\t' '$1 == "ForecastKey" { print $4 }' "$work/component.idt" | tr -d '\r')
check "the MSI creates HKLM\\SOFTWARE\\DERIVIDIDE ($registry_row) in a permanent 32-bit component (attributes $component_attributes): removal leaves it" \
  '[ "$registry_row" = "2|SOFTWARE\\DERIVIDIDE|+||ForecastKey" ] && [ $((component_attributes & 16)) -eq 16 ] && [ $((component_attributes & 256)) -eq 0 ]'
sddl=$(awk -F'\t' '$2 == "ForecastKey" && $3 == "Registry" { print $4 }' "$work/permissions.idt" | tr -d '\r')
echo "permission table: ForecastKey $sddl"
check "the MSI's permission table grants the Users group (S-1-5-32-545) read and set-value rights on the key, and keeps SYSTEM and the Administrators" \
  '[[ "$sddl" == *"(A;CI;0x2001b;;;S-1-5-32-545)"* && "$sddl" == *"(A;CI;KA;;;S-1-5-18)"* && "$sddl" == *"(A;CI;KA;;;S-1-5-32-544)"* ]]'

# --- What the MSI says about itself -------------------------------------------
version=$(product_version)
publisher=$(product_define SELVORA_PUBLISHER)
product=$(product_define SELVORA_PRODUCT_NAME)
msiinfo export "$msi" Property >"$work/property.idt" 2>/dev/null
property() { awk -F'\t' -v p="$1" '$1 == p { print $2 }' "$work/property.idt" | tr -d '\r'; }
check "the MSI names product '$(property ProductName)', publisher '$(property Manufacturer)', version $(property ProductVersion), per machine" \
  '[ "$(property ProductName)" = "$product" ] && [ "$(property Manufacturer)" = "$publisher" ] && [ "$(property ProductVersion)" = "$version" ] && [ "$(property ALLUSERS)" = 1 ]'

# --- Install --------------------------------------------------------------------
mkdir "$work/prefix"
if ! check "a new Wine prefix" new_wine_prefix "$work/prefix" 96; then
  checks_summary "$leg"
  exit 1
fi
# The X server from the start: every Wine process of this run, msiexec
# included, then shares one desktop on it.
if ! check "Xvfb starts" start_xvfb "$work" 1024x768x24; then
  checks_summary "$leg"
  exit 1
fi
drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Selvora/selvora.exe
msi_dos=Z:$(tr / '\\' <<<"$first_msi")
# The launch condition at work: a prefix that says it is Windows 7 (NT 6.1)
# is refused, and nothing is installed; with a dialog, Windows Installer
# shows the condition's German message (checked in the table above). A new
# Wine prefix says Windows 7 too: hence winecfg /v win10 below.
"$WINE64" winecfg -v win7 >/dev/null 2>&1
check "on Windows 7 (Wine posing as it) msiexec /i refuses, and installs nothing" \
  '! "$WINE64" msiexec /i "$msi_dos" /qn && [ ! -e "$installed" ]'
"$WINE64" winecfg -v win10 >/dev/null 2>&1
check "msiexec /i installs silently" "$WINE64" msiexec /i "$msi_dos" /qn
check "selvora.exe is in Program Files\\Selvora, the file that was packaged" \
  cmp -s "$installed" build/windows-package/selvora.exe
check "the licence notices Lizenzen.txt lie beside it, the file that was packaged" \
  cmp -s "$(dirname "$installed")/Lizenzen.txt" build/windows-package/Lizenzen.txt
check "the installer created the forecasts' key in the 32-bit view, and not in the 64-bit view" \
  '"$WINE64" reg query "$WF_KEY" /reg:32 >/dev/null 2>&1 && ! "$WINE64" reg query "$WF_KEY" /reg:64 >/dev/null 2>&1'
security_tool=$PWD/build/windows-outside/key_security.exe
if check "our key reader tests/outside/key_security.cpp builds" \
  wine_build_tool tests/outside/key_security.cpp "$security_tool"; then
  # Wine keeps a security descriptor per key but enforces none, and its
  # installer does not apply the permission table: shown for docs/windows.md.
  echo "the key's security under Wine: $("$WINE64" "$security_tool" 'SOFTWARE\DERIVIDIDE' 2>&1 | tr -d '\r')"
fi

# Windows puts a per-machine shortcut into the Start menu of all users; Wine's
# installer service puts it into the installing user's. Either counts here.
shortcut=$(find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" \
  "$drive"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs \
  -maxdepth 1 -name Selvora.lnk 2>/dev/null | head -n1)
echo "shortcut: ${shortcut#"$drive/"}"
check "a Start-menu shortcut named Selvora points at C:\\Program Files\\Selvora\\selvora.exe" \
  '[ -n "$shortcut" ] && grep -aqF "C:\\Program Files\\Selvora\\selvora.exe" "$shortcut"'
# The shortcut's icon: a path written as UTF-16 inside the .lnk; the file it
# names must be the program icon.
icon_dos=$(strings -a -el "$shortcut" 2>/dev/null | grep -oiE '[a-z]:\\.*\.ico$' | head -n1)
icon_unix=$drive/$(sed -E 's/^[A-Za-z]:\\//; s/\\/\//g' <<<"$icon_dos")
check "the shortcut's icon ($icon_dos) is the program icon" '[ -n "$icon_dos" ] && cmp -s "$icon_unix" resources/selvora.ico'

# uninstall_entry: the lines of the Uninstall key's subkey whose DisplayName is
# Selvora, each as "KEY|VALUE LINE"; nothing when there is none.
uninstall_entry() {
  "$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    iconv -f CP850 -t UTF-8 | tr -d '\r' |
    awk '/^HKEY_/ { key = $0; next }
         NF { lines[key] = lines[key] key "|" $0 "\n" }
         $0 == "    DisplayName    REG_SZ    Selvora" { hit[key] = 1 }
         END { for (k in hit) printf "%s", lines[k] }'
}
entry_value() { grep -E "\|    $1    REG_[A-Z_]+    " <<<"$entry" | sed -E 's/.*    REG_[A-Z_]+    //'; }
entry=$(uninstall_entry)
product_code=$(sed -nE 's/.*\\Uninstall\\(\{[0-9A-Fa-f-]+\})\|.*/\1/p' <<<"$entry" | head -n1)
echo "uninstall entry: $product_code"
check "an entry under installed programs: Selvora, $(entry_value Publisher), $(entry_value DisplayVersion), removed by '$(entry_value UninstallString)'" \
  '[ -n "$product_code" ] && [ "$(entry_value Publisher)" = "$publisher" ] && [ "$(entry_value DisplayVersion)" = "$version" ] && [[ "$(entry_value UninstallString)" == *"/X$product_code"* ]]'
check "the entry names the folder the program is installed in ($(entry_value InstallLocation))" \
  '[ "$(entry_value InstallLocation)" = "C:\\Program Files\\Selvora\\" ]'

# --- Use --------------------------------------------------------------------------
# `start` waits when the shell shows a box ("Datei nicht gefunden" for a
# shortcut whose target is gone): bounded, the checks below then say why.
started=$SECONDS
WINEDEBUG=$WINE_LOG_CHANNELS timeout 60 "$WINE64" start /unix "$shortcut" >"$logs/app.log" 2>&1
echo "start returned status $? after $((SECONDS - started)) s"
if check "started through its shortcut, the program shows its window and saves one forecast (checks above)" \
  python3 tests/outside/drive.py wine forecast Anna --name shortcut --wine "$WINE64" --reader "$reader" \
  --exe selvora.exe --process 'C:\Program Files\Selvora\selvora.exe' --result "$work/result"; then :; else
  wine_keep_state "$logs/state.txt"
  echo "the program's and Wine's logs: $logs"
fi
result() { sed -n "s/^$1=//p" "$work/result" 2>/dev/null; }
saved=$(wf_stored)
wine_stop  # the program ends with the prefix's processes; its registry is written out

# --- A rebuild of the same version, installed over the first ------------------------
# Signed now with the same key on a PKCS#11 token and the installed
# osslsigncode, and time-stamped again.
rebuilt=
if [ -n "$signing" ]; then
  if check "the signing key goes onto a software PKCS#11 token (softhsm2)" signing_token "$signing"; then
    rebuilt=$(SELVORA_SIGN_PKCS11_MODULE=$SIGNING_PKCS11_MODULE SELVORA_SIGN_KEY='pkcs11:token=selvora;object=codesign;type=private' \
      SELVORA_SIGN_CERT=$signing/cert.pem SELVORA_SIGN_PIN=1234 SELVORA_SIGN_TIMESTAMP=$TSA_URL \
      scripts/package-windows.sh ${exe:+"$exe"} | tail -n1)
  fi
  check "the rebuild, signed through PKCS#11 by the installed osslsigncode $(osslsigncode_version osslsigncode), carries valid, time-stamped signatures on selvora.exe and the MSI" \
    '[ -f "$rebuilt" ] && verified build/windows-package/selvora.exe && verified "$rebuilt"'
fi
if [ -n "$rebuilt" ]; then
  rebuilt_dos=Z:$(tr / '\\' <<<"$rebuilt")
  check "msiexec /i installs the rebuild over the first silently" "$WINE64" msiexec /i "$rebuilt_dos" /qn
  entry=$(uninstall_entry)
  entries=$(sed -nE 's/.*\\Uninstall\\(\{[0-9A-Fa-f-]+\})\|.*/\1/p' <<<"$entry" | sort -u)
  echo "uninstall entries after the second install: $(tr '\n' ' ' <<<"$entries")"
  check "one entry under installed programs, the rebuild's (a product code other than the first's $product_code)" \
    '[ "$(wc -l <<<"$entries")" -eq 1 ] && [ -n "$entries" ] && [ "$entries" != "$product_code" ]'
  check "Program Files\\Selvora holds the rebuild's selvora.exe" cmp -s "$installed" build/windows-package/selvora.exe
  check "the forecast saved with the first build is still there, unchanged" \
    '[ -n "$saved" ] && [ "$(wf_stored)" = "$saved" ]'
  product_code=$entries
fi
tsa_stop

# --- Remove ---------------------------------------------------------------------
check "msiexec /x $product_code removes it silently" \
  '[ -n "$product_code" ] && "$WINE64" msiexec /x "$product_code" /qn'
check "Program Files\\Selvora is gone" '[ ! -e "$drive/Program Files/Selvora" ]'
check "the Start-menu shortcut is gone" '[ -n "$shortcut" ] && [ ! -e "$shortcut" ]'
check "the entry under installed programs is gone" '[ -z "$(uninstall_entry)" ]'
kept=$(wf_stored)
echo "forecasts after removal: $kept"
check "the saved forecast is still in HKLM\\SOFTWARE\\DERIVIDIDE, unchanged" \
  '[ -n "$(result DIGITS)" ] && [ -n "$saved" ] && [ "$kept" = "$saved" ] && grep -qxF "Anna$(result LABEL)=$(result DIGITS)" <<<"$kept"'
checks_summary "$leg"
