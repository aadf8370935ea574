#!/usr/bin/env bash
# Makes the screenshots of the README and docs/ from a real window under Xvfb: after a whole
# forecast with the mouse, at 96 dpi (docs/screenshot.png), at scale 1.5
# (docs/screenshot@1.5x.png) and at scale 2 (docs/screenshot@2x.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset test >/dev/null
cmake --build --preset test --target selvora
mkdir -p docs
for scale in 1 1.5 2; do
  scripts/desktop-forecast.sh build/test/ui/selvora "$scale" "build/desktop-$scale"
done
cp build/desktop-1/window.png docs/screenshot.png
cp build/desktop-1.5/window.png docs/screenshot@1.5x.png
cp build/desktop-2/window.png docs/screenshot@2x.png
echo "docs/screenshot.png, docs/screenshot@1.5x.png and docs/screenshot@2x.png written"
