#!/bin/sh
# Renders the bitmap files of resources/ from their SVG sources.
#
# Needs: rsvg-convert (Debian/Ubuntu package "librsvg2-bin"),
#        optipng (package "optipng", for the window's pictures)
#        and icotool (package "icoutils", only for selvora.ico).
#
# Usage: sh resources/render.sh   (from any directory)
#
# Output (all committed next to the sources):
#   artwork/NAME.png, NAME@1.5x.png, NAME@2x.png for group1..group6, clock and
#   clock_arrow: the pictures both windows decode with the layer's PNG reader
#   (the Win32 window all of them, the Qt window the reveal clock's frames),
#   packed by optipng as small as it makes them while keeping them 8-bit RGBA
#   (no colour type, bit depth or palette reduction, which that reader does
#   not read), with the same pixels and no metadata
#   icon/selvora-{16,32,48,64,128,256}.png
#   selvora.ico (16, 20, 24, 32, 40, 48, 64 and 256 px)
set -eu

cd "$(dirname "$0")"

for tool in rsvg-convert optipng icotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: '$tool' not found (install librsvg2-bin, optipng and icoutils)" >&2
        exit 1
    fi
done

render() { # svg size output
    rsvg-convert --format=png --width="$2" --height="$2" --keep-aspect-ratio \
        --output="$3" "$1"
}

# The window's pictures at 100 %, 150 % and 200 %: the group pictures are
# 128 px and the indicator frames 24 px at 100 %.
mkdir -p artwork
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for name in group1 group2 group3 group4 group5 group6 clock clock_arrow; do
    case $name in clock*) base=24 ;; *) base=128 ;; esac
    for scale in 1 1.5 2; do
        size=$(awk "BEGIN { print $base * $scale }")
        suffix=$([ "$scale" = 1 ] && echo "" || echo "@${scale}x")
        render "$name.svg" "$size" "$tmp/$name.png"
        rm -f "artwork/$name$suffix.png"  # optipng would keep it as a .bak
        optipng -quiet -o7 -nc -nb -np -strip all -out "artwork/$name$suffix.png" "$tmp/$name.png"
    done
done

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
