#!/usr/bin/env bash
# Builds Selvora's Windows installer, an MSI made with wixl from
# packaging/windows/selvora.wxs, and prints its path as the last line of its
# output.
#
#   scripts/package-windows.sh [EXE]
#
# EXE defaults to what scripts/build-windows.sh builds. Product name,
# publisher and version come from CMakeLists.txt, the same lines the
# executable's version resource is made from. Needs wixl and msitools
# (scripts/setup.sh test).
#
# Signing: with SELVORA_SIGN_PFX (a PKCS#12 file with the code-signing
# certificate and its key) and SELVORA_SIGN_PASSWORD (its password) set,
# selvora.exe is signed before it is packaged, and then the MSI, both with
# osslsigncode (SHA-256, Authenticode). Without them both stay unsigned.
# There is no time stamp (that needs a time-stamping server on the network);
# a signature without one is valid only while the certificate is.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/product.sh

exe=${1:-}
if [ -z "$exe" ]; then exe=$(scripts/build-windows.sh | tail -n1); fi
[ -f "$exe" ] || { echo "package-windows.sh: no executable at '$exe'" >&2; exit 1; }

name=$(product_define SELVORA_PRODUCT_NAME)
publisher=$(product_define SELVORA_PUBLISHER)
version=$(product_version)
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+$ ]] || [ -z "$name" ] || [ -z "$publisher" ]; then
  echo "package-windows.sh: CMakeLists.txt lacks the product name, publisher or version" >&2
  exit 1
fi

sign_pfx=${SELVORA_SIGN_PFX:-}
if [ -n "$sign_pfx" ]; then
  [ -f "$sign_pfx" ] || { echo "package-windows.sh: no certificate at SELVORA_SIGN_PFX='$sign_pfx'" >&2; exit 1; }
  [ -n "${SELVORA_SIGN_PASSWORD+set}" ] || { echo "package-windows.sh: SELVORA_SIGN_PFX needs SELVORA_SIGN_PASSWORD" >&2; exit 1; }
  command -v osslsigncode >/dev/null || { echo "package-windows.sh: signing needs osslsigncode" >&2; exit 1; }
fi
# sign FILE: signs FILE in place with the certificate; the password goes
# through a pipe, never on a command line others can read.
sign() {
  [ -n "$sign_pfx" ] || return 0
  osslsigncode sign -pkcs12 "$sign_pfx" -readpass - -h sha256 -n "$name" \
    -in "$1" -out "$1.signed" <<<"$SELVORA_SIGN_PASSWORD" >&2
  mv "$1.signed" "$1"
}

# wixl takes the files named in the descriptor from the folder it runs in.
stage=build/windows-package
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/selvora.exe"
sign "$stage/selvora.exe"
cp resources/selvora.ico "$stage/selvora.ico"
msi=$name-$version-x64.msi
(cd "$stage" && wixl --arch x64 \
  --define ProductName="$name" --define Publisher="$publisher" --define Version="$version" \
  --define Exe=selvora.exe --define Icon=selvora.ico \
  --output "$msi" ../../packaging/windows/selvora.wxs) >&2

# What wixl cannot write (see the ForecastKey component in selvora.wxs): the
# forecasts' key, created when missing, in a permanent component, and its
# permissions. The SDDL keeps SYSTEM and the Administrators with all rights
# and grants the local Users group (by its SID: the group's name depends on
# the language of Windows) the right to read the key and set values in it
# (KEY_READ | KEY_SET_VALUE = 0x2001b), nothing more: no user may delete the
# key, change its permissions or make subkeys. The permission table needs
# Windows Installer 5 (InstallerVersion 500). wixl sequences the registry
# actions only for values it writes itself, so they are added too, at their
# standard places.
forecast_key_sddl='D:(A;CI;KA;;;S-1-5-18)(A;CI;KA;;;S-1-5-32-544)(A;CI;0x2001b;;;S-1-5-32-545)'
msibuild "$stage/$msi" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveRegistryValues', 2600)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteRegistryValues', 5000)" \
  -q "UPDATE \`Component\` SET \`Attributes\` = 16 WHERE \`Component\` = 'ForecastKey'" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('ForecastKey', 2, 'SOFTWARE\\DERIVIDIDE', '+', 'ForecastKey')" \
  -q "CREATE TABLE \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\` CHAR(72) NOT NULL, \`LockObject\` CHAR(72) NOT NULL, \`Table\` CHAR(32) NOT NULL, \`SDDL\` LONGCHAR NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`MsiLockPermissionsEx\`)" \
  -q "INSERT INTO \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\`, \`LockObject\`, \`Table\`, \`SDDL\`) VALUES ('ForecastKeyUsers', 'ForecastKey', 'Registry', '$forecast_key_sddl')" >&2
sign "$stage/$msi"
echo "$PWD/$stage/$msi"
