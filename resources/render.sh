#!/bin/sh
# Renders the bitmap files of resources/ from their SVG sources.
#
# Needs: rsvg-convert (Debian/Ubuntu package "librsvg2-bin"),
#        icotool (package "icoutils", only for selvora.ico)
#        and python3 (pngpack.py, for the Windows pictures).
#
# Usage: sh resources/render.sh   (from any directory)
#
# Output (all committed next to the sources):
#   clock.png, clock@1.5x.png, clock@2x.png, clock_arrow.png,
#   clock_arrow@1.5x.png, clock_arrow@2x.png
#   icon/selvora-{16,32,48,64,128,256}.png
#   selvora.ico (16, 20, 24, 32, 40, 48, 64 and 256 px)
#   artwork/NAME.png, NAME@1.5x.png, NAME@2x.png for group1..group6, clock and
#   clock_arrow: the Windows program's pictures, kept in its executable and
#   decoded when first drawn (it draws no SVG); packed as small as
#   pngpack.py makes them, with the same pixels
set -eu

cd "$(dirname "$0")"

for tool in rsvg-convert icotool python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: '$tool' not found (install librsvg2-bin and icoutils)" >&2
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

# Windows pictures at 100 %, 150 % and 200 %: the group pictures are 128 px
# and the indicator frames 24 px at 100 %.
mkdir -p artwork
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for name in group1 group2 group3 group4 group5 group6 clock clock_arrow; do
    case $name in clock*) base=24 ;; *) base=128 ;; esac
    for scale in 1 1.5 2; do
        size=$(awk "BEGIN { print $base * $scale }")
        suffix=$([ "$scale" = 1 ] && echo "" || echo "@${scale}x")
        render "$name.svg" "$size" "$tmp/$name.png"
        python3 pngpack.py "$tmp/$name.png" "artwork/$name$suffix.png"
    done
done

# ---- Qt program: indicator frames at 150 % (begin; branch perf) ----
# The Qt window picks its bitmaps by the screen's scale: 24 px at 100 %, 36 px
# at 150 %, 48 px at 200 %. (Its group pictures and calendar arrows are drawn
# from the SVG sources at build time by Qt's own renderer, see
# platform/vcl/qt/CMakeLists.txt, so they match what Qt drew from SVG before.)
for name in clock clock_arrow; do
    render "$name.svg" 36 "$name@1.5x.png"
done
# ---- Qt program (end) ----

# Program icon.
mkdir -p icon
for size in 16 32 48 64 128 256; do
    render selvora.svg "$size" "icon/selvora-$size.png"
done

# Windows icon, in every size Windows asks for (20, 24 and 40 px only here);
# no time stamps, so that repeated runs give the same bytes.
for size in 20 24 40; do
    render selvora.svg "$size" "$tmp/selvora-$size.png"
done
# The 256 px image is kept as PNG (-r), as Windows reads it; the others as
# bitmaps, for every reader of icons.
icotool -c -o selvora.ico icon/selvora-16.png "$tmp/selvora-20.png" \
    "$tmp/selvora-24.png" icon/selvora-32.png "$tmp/selvora-40.png" \
    icon/selvora-48.png icon/selvora-64.png -r icon/selvora-256.png

echo "render.sh: done"
