#!/usr/bin/env bash
# Builds Selvora's Windows installer, an MSI made with wixl from
# packaging/windows/selvora.wxs, and prints its path as the last line of its
# output.
#
#   scripts/package-windows.sh [EXE]
#
# EXE defaults to what scripts/build-windows.sh builds. Product name,
# publisher and version come from resources/product.h, the same lines the
# executable's version resource is made from. Needs wixl (scripts/setup.sh test).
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
  echo "package-windows.sh: resources/product.h lacks the product name, publisher or version" >&2
  exit 1
fi

# wixl takes the files named in the descriptor from the folder it runs in.
stage=build/windows-package
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/selvora.exe"
cp resources/selvora.ico "$stage/selvora.ico"
msi=$name-$version-x64.msi
(cd "$stage" && wixl --arch x64 \
  --define ProductName="$name" --define Publisher="$publisher" --define Version="$version" \
  --define Exe=selvora.exe --define Icon=selvora.ico \
  --output "$msi" ../../packaging/windows/selvora.wxs) >&2
echo "$PWD/$stage/$msi"
