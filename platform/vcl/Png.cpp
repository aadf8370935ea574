// PNG reading for the window's pictures (see Png.h): the chunk layer, the
// header checks and the row filters here; inflating the data and both
// checksums are zlib's.
#include "Png.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace png {

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The filtered rows out of the zlib stream `compressed`, which must inflate to
// exactly `expected` bytes. zlib checks the stream's header, its structure and
// its Adler-32, and refuses a preset dictionary (a PNG has none).
bool Inflate(const std::vector<unsigned char>& compressed, std::size_t expected, std::vector<unsigned char>& raw) {
  // Deflate cannot expand one byte into more than 1032: a damaged header that
  // claims a huge picture is refused before anything is reserved for it.
  if (expected / 1032 > compressed.size()) return false;
  raw.resize(expected);
  uLongf length = static_cast<uLongf>(expected);
  // Z_OK only for a whole stream that fits; Z_BUF_ERROR when it holds more.
  return uncompress(raw.data(), &length, compressed.data(), static_cast<uLong>(compressed.size())) == Z_OK &&
         length == expected;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes each row's filter into `out`: `raw` holds the rows, each a filter
// byte and `stride` bytes.
bool Unfilter(const std::vector<unsigned char>& raw, int height, std::size_t stride, std::vector<unsigned char>& out) {
  constexpr std::size_t kPixel = 4;
  out.assign(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    const unsigned filter = row[0];
    ++row;
    unsigned char* line = out.data() + static_cast<std::size_t>(y) * stride;
    const unsigned char* above = y > 0 ? line - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= kPixel ? line[i - kPixel] : 0;
      const int b = above != nullptr ? above[i] : 0;
      const int c = above != nullptr && i >= kPixel ? above[i - kPixel] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return false;
      }
      line[i] = static_cast<unsigned char>(row[i] + predicted);
    }
  }
  return true;
}

}  // namespace

bool Decode(const unsigned char* png, std::size_t size, Pixels& out) {
  out = {};
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png == nullptr || size < sizeof kSignature || std::memcmp(png, kSignature, sizeof kSignature) != 0) return false;
  std::size_t pos = sizeof kSignature;
  std::uint32_t width = 0, height = 0;
  std::vector<unsigned char> compressed;
  bool header = false, end = false;
  while (!end) {
    if (size - pos < 12) return false;  // cut short before the end chunk
    const std::uint32_t length = BigEndian32(png + pos);
    const unsigned char* type = png + pos + 4;
    // At most 2^31 - 1, as the format says; and no further than the file goes.
    if (length > 0x7FFFFFFFu || length > size - pos - 12) return false;
    const unsigned char* body = type + 4;
    // The CRC covers the chunk's type and body.
    if (crc32(crc32(0, Z_NULL, 0), type, length + 4) != BigEndian32(body + length)) return false;
    const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (!header) {
      // The header comes first: 8-bit RGBA, deflate, standard filters, not
      // interlaced.
      if (!is("IHDR") || length != 13) return false;
      width = BigEndian32(body);
      height = BigEndian32(body + 4);
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
      if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
      header = true;
    } else if (is("IDAT")) {
      compressed.insert(compressed.end(), body, body + length);
    } else if (is("IEND")) {
      end = true;
    } else if ((type[0] & 0x20) == 0 && !is("PLTE")) {
      return false;  // a critical chunk this reader does not know
    }
    pos += 12 + std::size_t{length};
  }
  const std::size_t stride = std::size_t{width} * 4;
  std::vector<unsigned char> raw, pixels;
  if (!Inflate(compressed, (stride + 1) * height, raw)) return false;
  if (!Unfilter(raw, static_cast<int>(height), stride, pixels)) return false;
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);  // RGBA to BGRA
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bgra = std::move(pixels);
  return true;
}

}  // namespace png
