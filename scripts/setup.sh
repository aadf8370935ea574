#!/usr/bin/env bash
# Installs the Debian packages Selvora needs, once; later runs only check.
#   scripts/setup.sh run    what building and starting the program needs
#   scripts/setup.sh test   that, plus everything the tests use
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland
  libsqlite3-dev fonts-wine
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev sqlite3
  xvfb xauth xdotool x11-utils imagemagick
  mingw-w64 wine64 wixl msitools clang libclang-rt-14-dev locales librsvg2-bin
  desktop-file-utils appstream dpkg-dev python3-pyatspi at-spi2-core dbus-x11
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then packages+=("${test_packages[@]}"); fi

# The desktop checks and screenshots run in German where the machine allows.
want_german_locale() {
  [ "${1:-run}" = test ] || return 1
  ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then missing+=("$p"); fi
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if want_german_locale "${1:-run}"; then
  "${sudo[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo[@]}" locale-gen >/dev/null
fi
