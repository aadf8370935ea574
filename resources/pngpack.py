#!/usr/bin/env python3
"""Rewrites an 8-bit RGBA PNG (as rsvg-convert writes it) as small as this
script can make it, with exactly the same pixels: each row gets the filter
that leaves the fewest distinct bytes to compress (the usual "minimum sum of
absolute differences" choice), the data is deflated at level 9, and only the
header, data and end chunks are kept (no time stamp, so repeated runs give
the same bytes).

The Windows program keeps its pictures in this form in the executable and
decodes them when they are first drawn.

Usage: pngpack.py INPUT.png OUTPUT.png
"""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and the rows of straight RGBA bytes of an 8-bit RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"pngpack: {path} is not a PNG file")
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
        sys.exit(f"pngpack: {path} has no header chunk")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"pngpack: {path}: only 8-bit RGBA without interlacing is read "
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
                line[i] = (line[i] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                sys.exit(f"pngpack: {path}: unknown row filter {kind}")
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered(kind, line, prev):
    out = bytearray(len(line))
    for i in range(len(line)):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out[i] = (line[i] - pred) & 0xFF
    return bytes(out)


def write_png(path, width, height, rows):
    raw, prev = bytearray(), bytes(width * 4)
    for line in rows:
        best = min((filtered(k, line, prev) for k in range(5)),
                   key=lambda f: sum(v if v < 128 else 256 - v for v in f))
        kind = [filtered(k, line, prev) for k in range(5)].index(best)
        raw += bytes((kind,)) + best
        prev = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_png(sys.argv[2], *read_png(sys.argv[1]))
