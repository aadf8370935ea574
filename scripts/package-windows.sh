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
# Signing: with a key configured (scripts/lib/authenticode.sh: a PKCS#12
# file, SELVORA_SIGN_PFX and SELVORA_SIGN_PASSWORD, or a PKCS#11 token,
# SELVORA_SIGN_PKCS11_MODULE, SELVORA_SIGN_KEY and SELVORA_SIGN_CERT; with
# SELVORA_SIGN_TIMESTAMP, an RFC 3161 server, the signatures are time-stamped)
# selvora.exe is signed before it is packaged, and then the MSI, both with
# osslsigncode (SHA-256, Authenticode; Debian 12's 2.5 or later, or the one
# SELVORA_OSSLSIGNCODE names). Without one both stay unsigned.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/product.sh
. scripts/lib/authenticode.sh

exe=${1:-}
if [ -z "$exe" ]; then exe=$(scripts/build-windows.sh | tail -n1); fi
[ -f "$exe" ] || { echo "package-windows.sh: no executable at '$exe'" >&2; exit 1; }

name=$(product_define SELVORA_PRODUCT_NAME)
publisher=$(product_define SELVORA_PUBLISHER)
version=$(product_version)
homepage=$(product_define SELVORA_HOMEPAGE)
support=$(product_define SELVORA_SUPPORT)
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+$ ]] || [ -z "$name" ] || [ -z "$publisher" ] || [ -z "$homepage" ] || [ -z "$support" ]; then
  echo "package-windows.sh: CMakeLists.txt lacks the product name, publisher, version, home page or support page" >&2
  exit 1
fi

authenticode_config_check || { echo "package-windows.sh: signing is not configured completely" >&2; exit 1; }
sign() { authenticode_sign "$1" "$name"; }

# wixl takes the files named in the descriptor from the folder it runs in.
stage=build/windows-package
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/selvora.exe"
sign "$stage/selvora.exe"
cp resources/selvora.ico "$stage/selvora.ico"
# The licence notices as Windows' editor reads them at once: UTF-8 with a
# byte order mark, lines ending in CR LF.
{ printf '\357\273\277'; sed 's/$/\r/' packaging/windows/Lizenzen.txt; } >"$stage/Lizenzen.txt"
msi=$name-$version-x64.msi
(cd "$stage" && wixl --arch x64 \
  --define ProductName="$name" --define Publisher="$publisher" --define Version="$version" \
  --define Homepage="$homepage" --define Support="$support" \
  --define Exe=selvora.exe --define Icon=selvora.ico --define Licences=Lizenzen.txt \
  --output "$msi" ../../packaging/windows/selvora.wxs) >&2

# What wixl cannot write (see the ForecastKey component in selvora.wxs): the
# forecasts' key, created when missing, in a permanent component whose key
# path it is (attributes 16 | 4: permanent, the key path a Registry row), and
# its permissions. The SDDL keeps SYSTEM and the Administrators with all rights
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
  -q "UPDATE \`Component\` SET \`Attributes\` = 20, \`KeyPath\` = 'ForecastKey' WHERE \`Component\` = 'ForecastKey'" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('ForecastKey', 2, 'SOFTWARE\\DERIVIDIDE', '+', 'ForecastKey')" \
  -q "CREATE TABLE \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\` CHAR(72) NOT NULL, \`LockObject\` CHAR(72) NOT NULL, \`Table\` CHAR(32) NOT NULL, \`SDDL\` LONGCHAR NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`MsiLockPermissionsEx\`)" \
  -q "INSERT INTO \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\`, \`LockObject\`, \`Table\`, \`SDDL\`) VALUES ('ForecastKeyUsers', 'ForecastKey', 'Registry', '$forecast_key_sddl')" >&2

# What wixl leaves out of its own rows: the same version among those an
# install replaces (wixl has no AllowSameVersionUpgrades; 513 adds
# msidbUpgradeAttributesVersionMaxInclusive to the migration of features, so
# a rebuild of the installed version replaces it instead of installing beside
# it), the summary's languages (wixl writes
# 1033 whatever the package says; the product's language must be among them)
# and the program file's version, which Windows Installer compares when it
# replaces a file and shows as the file's version (the version resource's,
# made from the same line of CMakeLists.txt: MAJOR.MINOR.0.0), and the
# launch condition: Windows 8.1 (NT 6.3) or later, as the manifest says, and
# 64-bit, as the program is (VersionNT64 is empty elsewhere), refused with a
# German message; a removal is never refused. And what Windows Installer
# wants otherwise: no file hash for selvora.exe, which carries a version (a
# hash is for unversioned files), and the install location in the entry
# under installed programs (ARPINSTALLLOCATION, set from INSTALLDIR once the
# folders are resolved, after CostFinalize).
revision=$(msiinfo suminfo "$stage/$msi" | sed -n 's/^Revision number (UUID): //p')
upgrade_code=$(msiinfo export "$stage/$msi" Upgrade | tr -d '\r' | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" { print $1 }')
[ -n "$upgrade_code" ] || { echo "package-windows.sh: wixl wrote no upgrade row" >&2; exit 1; }
# Attributes is part of the Upgrade table's key: the row is replaced.
msibuild "$stage/$msi" \
  -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')" \
  -q "INSERT INTO \`LaunchCondition\` (\`Condition\`, \`Description\`) VALUES ('Installed OR VersionNT64 >= 603', '$name braucht Windows 8.1 oder neuer (64 Bit).')" \
  -q "UPDATE \`File\` SET \`Version\` = '$version.0.0', \`Language\` = '1031' WHERE \`File\` = 'SelvoraExe'" \
  -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'SelvoraExe'" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetARPINSTALLLOCATION', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SetARPINSTALLLOCATION', 1001)" >&2
msibuild "$stage/$msi" -s "$name $version" "$publisher" "x64;1031" "$revision" >&2  # -s only last
sign "$stage/$msi"
echo "$PWD/$stage/$msi"
