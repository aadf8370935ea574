#!/usr/bin/env bash
# Installs the Debian packages Selvora needs, once; later runs only check.
#   scripts/setup.sh run    what building and starting the program, and
#                           building its Debian package (dpkg-buildpackage), needs
#   scripts/setup.sh test   that, plus everything the tests use
set -euo pipefail
. "$(dirname "$0")/lib/packages.sh"

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland
  libsqlite3-dev libxcb1-dev zlib1g-dev fonts-wine
  dpkg-dev debhelper
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev sqlite3
  xvfb xauth xdotool x11-utils imagemagick openbox
  mingw-w64 libz-mingw-w64-dev wine64 wixl msitools clang libclang-rt-14-dev locales librsvg2-bin icoutils optipng
  desktop-file-utils appstream lintian osslsigncode softhsm2 libengine-pkcs11-openssl python3-pyatspi at-spi2-core dbus-x11
  weston libweston-10-dev
  clang-format
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then packages+=("${test_packages[@]}"); fi

# The desktop checks and screenshots run in German where the machine allows;
# the short-date tests compare German, American and British forms.
test_locales=(de_DE.UTF-8 en_US.UTF-8 en_GB.UTF-8)
missing_locales() {
  [ "${1:-run}" = test ] || return 0
  local l
  for l in "${test_locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf-\?8" || echo "$l"
  done
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
install_missing "${packages[@]}"
locales_wanted=$(missing_locales "${1:-run}")
if [ -n "$locales_wanted" ]; then
  for l in $locales_wanted; do
    "${sudo[@]}" sed -i "s/^# *\(${l//./\\.} UTF-8\)/\1/" /etc/locale.gen
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
