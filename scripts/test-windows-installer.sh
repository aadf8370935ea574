#!/usr/bin/env bash
# The installer leg: Selvora's MSI (scripts/package-windows.sh) installed,
# used and removed under Wine, in a fresh prefix on a private X server:
#   - the MSI carries the name, publisher and version of resources/product.h,
#     and that version is the project's (CMakeLists.txt);
#   - a silent install (msiexec /i ... /qn) puts selvora.exe into
#     Program Files\Selvora, the shortcut "Selvora" with the program icon into
#     the Start menu, and an entry under installed programs (the registry's
#     Uninstall key);
#   - the program started through that shortcut shows its window and saves one
#     whole forecast, driven with xdotool (scripts/lib/windows-forecast.sh);
#   - a silent removal (msiexec /x {product code} /qn, what the entry's
#     UninstallString runs) takes the files, the shortcut and the entry away
#     and leaves the forecast in HKLM\SOFTWARE\DERIVIDIDE.
#
#   scripts/test-windows-installer.sh [MSI]
#
# MSI defaults to what scripts/package-windows.sh builds. Ends with
# "windows-installer: N passed, N failed"; exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/display.sh
. scripts/lib/wine.sh
. scripts/lib/checks.sh
. scripts/lib/windows-forecast.sh
. scripts/lib/product.sh

leg=windows-installer
msi=${1:-}
if [ -z "$msi" ]; then msi=$(scripts/package-windows.sh | tail -n1); fi
if ! check "scripts/package-windows.sh builds the installer" '[ -f "$msi" ]'; then
  checks_summary "$leg"
  exit 1
fi
msi=$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")
wf_session selvora.exe windows-installer || { checks_summary "$leg"; exit 1; }
work=$WF_WORK

# --- What the MSI says about itself -------------------------------------------
version=$(product_version)
publisher=$(product_define SELVORA_PUBLISHER)
product=$(product_define SELVORA_PRODUCT_NAME)
project_version=$(sed -nE 's/^project\(Selvora VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
check "resources/product.h's version $version is the project's ($project_version)" '[ "$version" = "$project_version" ]'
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
msi_dos=Z:$(tr / '\\' <<<"$msi")
check "msiexec /i installs silently" "$WINE64" msiexec /i "$msi_dos" /qn
check "selvora.exe is in Program Files\\Selvora, the file that was packaged" \
  cmp -s "$installed" build/windows-package/selvora.exe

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

# --- Use --------------------------------------------------------------------------
"$WINE64" start /unix "$shortcut" >"$work/app.log" 2>&1
wf_reader_start
if check "started through its shortcut, the program shows its window" wf_wait_window 30; then
  process=$(awk -F'\t' '$1 == "process" { print $2 }' "$WF_WORK/window.txt" | sed 's/\\\\/\\/g')
  check "the window belongs to the installed program ($process)" \
    '[ "${process,,}" = "c:\\program files\\selvora\\selvora.exe" ]'
  wf_eventually '[ "$wf_cw" = "$(wf_px 726)" ] && [ "$wf_ch" = "$(wf_px 658)" ]'
  wf_forecast Anna
fi
saved=$(wine_reg_values 'HKLM\SOFTWARE\DERIVIDIDE')
wf_reader_stop
wine_stop  # the program ends with the prefix's processes; its registry is written out

# --- Remove ---------------------------------------------------------------------
check "msiexec /x $product_code removes it silently" \
  '[ -n "$product_code" ] && "$WINE64" msiexec /x "$product_code" /qn'
check "Program Files\\Selvora is gone" '[ ! -e "$drive/Program Files/Selvora" ]'
check "the Start-menu shortcut is gone" '[ -n "$shortcut" ] && [ ! -e "$shortcut" ]'
check "the entry under installed programs is gone" '[ -z "$(uninstall_entry)" ]'
kept=$(wine_reg_values 'HKLM\SOFTWARE\DERIVIDIDE')
echo "forecasts after removal: $kept"
check "the saved forecast is still in HKLM\\SOFTWARE\\DERIVIDIDE, unchanged" \
  '[ -n "$WF_DIGITS" ] && [ -n "$saved" ] && [ "$kept" = "$saved" ] && grep -qxF "Anna$WF_LABEL=$WF_DIGITS" <<<"$kept"'
checks_summary "$leg"
