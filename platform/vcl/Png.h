// Reads the PNG files the window keeps as pictures: 8-bit RGBA, not
// interlaced, as resources/render.sh writes them. zlib inflates the data and
// computes the checksums; this reader keeps the chunk layer, the header's
// rules and the row filters. It needs no image library of the platform, so
// that drawing the first picture loads nothing new into the process (on
// Windows the Imaging Component would bring COM and four more libraries for
// eight small pictures), and it is tested and fuzzed on every platform.
//
// Every byte is checked before it is trusted: the signature, each chunk's
// length and CRC, the header's format, the compressed stream (zlib: its
// structure and Adler-32) and its exact length, the row filters. Input that
// fails any check gives no picture, never a partial or wrong one. Other PNG
// formats (palette, grey, 16 bits, interlaced) are refused the same way: the
// program has none.
#pragma once

#include <cstddef>
#include <vector>

namespace png {

struct Pixels {
  int width = 0;
  int height = 0;
  // Top-down rows of width * 4 bytes in GDI's order, blue green red alpha,
  // the colours straight (not multiplied by alpha).
  std::vector<unsigned char> bgra;
};

// The largest side accepted: far above any picture of the program, and it
// keeps a damaged header from asking for gigabytes.
constexpr int kMaxSide = 4096;

// The pixels of the PNG `data` (`size` bytes); false, with `out` left empty, when the
// bytes are not such a PNG or are damaged.
bool Decode(const unsigned char* data, std::size_t size, Pixels& out);

}  // namespace png
