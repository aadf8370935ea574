#!/usr/bin/env bash
# The desktop leg: a whole forecast with the mouse in a real window under
# Xvfb (see desktop-forecast.sh), on the binary the linux leg built.
set -uo pipefail
cd "$(dirname "$0")/.."
exec scripts/desktop-forecast.sh build/test/ui/selvora 1 build/desktop
