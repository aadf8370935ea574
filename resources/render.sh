#!/bin/sh
# Renders the bitmap files of resources/ from their SVG sources.
#
# Needs: rsvg-convert (Debian/Ubuntu package "librsvg2-bin") and
#        ImageMagick's convert (package "imagemagick", only for selvora.ico).
#
# Usage: sh resources/render.sh   (from any directory)
#
# Output (all committed next to the sources):
#   clock.png, clock@2x.png, clock_arrow.png, clock_arrow@2x.png
#   icon/selvora-{16,32,48,64,128,256}.png
#   selvora.ico (16, 32, 48 and 256 px)
set -eu

cd "$(dirname "$0")"

for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: '$tool' not found (install librsvg2-bin and imagemagick)" >&2
        exit 1
    fi
done

render() { # svg size output
    rsvg-convert --format=png --width="$2" --height="$2" --keep-aspect-ratio \
        --output="$3" "$1"
}

# Indicator frames: 24 px and 48 px for 200 % screens.
for name in clock clock_arrow; do
    render "$name.svg" 24 "$name.png"
    render "$name.svg" 48 "$name@2x.png"
done

# Program icon.
mkdir -p icon
for size in 16 32 48 64 128 256; do
    render selvora.svg "$size" "icon/selvora-$size.png"
done

# Windows icon; no time stamps, so that repeated runs give the same bytes.
convert icon/selvora-16.png icon/selvora-32.png icon/selvora-48.png \
    icon/selvora-256.png \
    -define png:exclude-chunks=date,time +set date:create +set date:modify \
    selvora.ico

echo "render.sh: done"
