#!/usr/bin/env python3
"""Turns an 8-bit RGBA PNG (as rsvg-convert writes it) into a 32-bit BMP
whose fourth byte per pixel is the straight (not premultiplied) alpha.

The Windows program draws its pictures from such bitmaps: it may load
nothing at run time that needs an image codec library, and a 32-bit BMP is
plain rows of pixels. Only the PNG features rsvg-convert uses are read:
colour type 6 (RGBA), bit depth 8, no interlacing.

Usage: png2bmp.py INPUT.png OUTPUT.bmp
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"png2bmp: {path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"png2bmp: {path} has no header chunk")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"png2bmp: {path}: only 8-bit RGBA without interlacing is read "
                 f"(got depth {depth}, colour type {colour}, interlace {interlace})")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                sys.exit(f"png2bmp: {path}: unknown row filter {kind}")
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def write_bmp(path, width, height, rows):
    pixels = bytearray()
    for line in reversed(rows):  # BMP rows run bottom to top
        for i in range(0, len(line), 4):
            r, g, b, a = line[i:i + 4]
            pixels += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(head + info + pixels)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_bmp(sys.argv[2], *read_png(sys.argv[1]))
