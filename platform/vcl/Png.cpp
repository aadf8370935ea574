// PNG reading for the Win32 window's picture resources (see Png.h): the chunk layer, a
// zlib/deflate decoder and the row filters.
#include "Png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace png {

namespace {

// --- Checksums ---------------------------------------------------------------------

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::vector<unsigned char>& data) {
  constexpr std::uint32_t kBase = 65521;
  std::uint32_t a = 1, b = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    // 5552 bytes is the most that cannot overflow 32 bits before the modulo.
    const std::size_t end = i + std::min<std::size_t>(5552, data.size() - i);
    for (; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// --- Deflate (RFC 1950 and 1951) -----------------------------------------------------

// Bits of the compressed stream, least significant first, as deflate packs
// them. Reading past the end fails the decode instead of inventing zeros.
class BitReader {
 public:
  BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // False when fewer than `count` (at most 32) bits remain.
  bool Have(int count) {
    while (held_ < count && pos_ < size_) {
      buffer_ |= std::uint64_t{data_[pos_++]} << held_;
      held_ += 8;
    }
    return held_ >= count;
  }
  // The next `count` bits without consuming them (Have(count) first).
  std::uint32_t Peek(int count) const { return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1)); }
  void Drop(int count) {
    buffer_ >>= count;
    held_ -= count;
  }
  bool Read(int count, std::uint32_t& value) {
    if (!Have(count)) return false;
    value = Peek(count);
    Drop(count);
    return true;
  }
  // To the next byte boundary, as stored blocks and the trailer begin there.
  void Align() { Drop(held_ % 8); }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::uint64_t buffer_ = 0;
  int held_ = 0;
};

// A canonical Huffman code. Codes up to kFastBits long are found with one
// table look-up; longer ones are walked length by length.
class Huffman {
 public:
  static constexpr int kMaxBits = 15;
  static constexpr int kFastBits = 9;

  // False when the lengths over-subscribe the code space (no valid code).
  bool Build(const std::uint8_t* lengths, int count) {
    counts_.fill(0);
    fast_.fill(0);
    for (int s = 0; s < count; ++s) ++counts_[lengths[s]];
    counts_[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - counts_[len];
      if (left < 0) return false;
    }
    std::array<int, kMaxBits + 2> offset{};
    for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + counts_[len];
    for (int s = 0; s < count; ++s) {
      if (lengths[s] != 0) symbols_[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    // The short codes into the look-up table, indexed by the stream's next
    // bits (a code's first bit is its most significant one).
    int code = 0, index = 0;
    for (int len = 1; len <= kFastBits; ++len) {
      for (int i = 0; i < counts_[len]; ++i, ++code, ++index) {
        int reversed = 0;
        for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
        for (int slot = reversed; slot < (1 << kFastBits); slot += 1 << len)
          fast_[slot] = static_cast<std::uint16_t>((symbols_[index] << 4) | len);
      }
      code <<= 1;
    }
    return true;
  }

  // The next symbol; false at the end of the input or on a code the table
  // does not have.
  bool Decode(BitReader& in, int& symbol) const {
    if (in.Have(kFastBits)) {
      const std::uint16_t entry = fast_[in.Peek(kFastBits)];
      if (entry != 0) {
        in.Drop(entry & 15);
        symbol = entry >> 4;
        return true;
      }
    }
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      std::uint32_t bit = 0;
      if (!in.Read(1, bit)) return false;
      code |= static_cast<int>(bit);
      const int count = counts_[len];
      if (code - first < count) {
        symbol = symbols_[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }

 private:
  std::array<int, kMaxBits + 1> counts_{};
  std::array<std::uint16_t, 288> symbols_{};
  std::array<std::uint16_t, 1 << kFastBits> fast_{};  // symbol << 4 | length; 0: not a short code
};

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                             33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
 public:
  Inflater(const unsigned char* data, std::size_t size, std::size_t expected) : in_(data, size), expected_(expected) {
    // Deflate cannot expand a byte into more than 1032: a damaged header
    // claiming a huge picture reserves no more than its data could fill.
    out_.reserve(std::min(expected, size * 1032));
  }

  // The whole zlib stream, which must inflate to exactly the expected size.
  bool Run(std::vector<unsigned char>& out) {
    std::uint32_t cmf = 0, flg = 0;
    if (!in_.Read(8, cmf) || !in_.Read(8, flg)) return false;
    // Deflate, a window of at most 32 KiB, no preset dictionary.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return false;
    std::uint32_t last = 0;
    do {
      std::uint32_t type = 0;
      if (!in_.Read(1, last) || !in_.Read(2, type)) return false;
      bool ok = false;
      if (type == 0) ok = Stored();
      else if (type == 1) ok = Fixed();
      else if (type == 2) ok = Dynamic();
      if (!ok) return false;
    } while (last == 0);
    in_.Align();
    std::uint32_t adler = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint32_t byte = 0;
      if (!in_.Read(8, byte)) return false;
      adler = (adler << 8) | byte;
    }
    if (out_.size() != expected_ || adler != Adler32(out_)) return false;
    out.swap(out_);
    return true;
  }

 private:
  bool Stored() {
    in_.Align();
    std::uint32_t length = 0, complement = 0;
    if (!in_.Read(16, length) || !in_.Read(16, complement) || (length ^ 0xFFFF) != complement) return false;
    if (length > expected_ - out_.size()) return false;
    for (std::uint32_t i = 0; i < length; ++i) {
      std::uint32_t byte = 0;
      if (!in_.Read(8, byte)) return false;
      out_.push_back(static_cast<unsigned char>(byte));
    }
    return true;
  }

  bool Fixed() {
    static const std::pair<Huffman, Huffman> tables = [] {
      std::uint8_t lengths[288 + 30];
      std::memset(lengths, 8, 144);
      std::memset(lengths + 144, 9, 112);
      std::memset(lengths + 256, 7, 24);
      std::memset(lengths + 280, 8, 8);
      std::memset(lengths + 288, 5, 30);
      std::pair<Huffman, Huffman> made;
      made.first.Build(lengths, 288);
      made.second.Build(lengths + 288, 30);
      return made;
    }();
    return Codes(tables.first, tables.second);
  }

  bool Dynamic() {
    std::uint32_t literals = 0, distances = 0, codeLengths = 0;
    if (!in_.Read(5, literals) || !in_.Read(5, distances) || !in_.Read(4, codeLengths)) return false;
    literals += 257;
    distances += 1;
    codeLengths += 4;
    if (literals > 286 || distances > 30) return false;
    static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::uint8_t lengths[286 + 30] = {};
    for (std::uint32_t i = 0; i < codeLengths; ++i) {
      std::uint32_t length = 0;
      if (!in_.Read(3, length)) return false;
      lengths[kOrder[i]] = static_cast<std::uint8_t>(length);
    }
    Huffman lengthCode;
    if (!lengthCode.Build(lengths, 19)) return false;
    std::memset(lengths, 0, 19);
    const std::uint32_t total = literals + distances;
    for (std::uint32_t i = 0; i < total;) {
      int symbol = 0;
      if (!lengthCode.Decode(in_, symbol)) return false;
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      std::uint32_t times = 0;
      if (symbol == 16) {
        if (i == 0 || !in_.Read(2, times)) return false;  // nothing to repeat
        repeated = lengths[i - 1];
        times += 3;
      } else if (symbol == 17) {
        if (!in_.Read(3, times)) return false;
        times += 3;
      } else {
        if (!in_.Read(7, times)) return false;
        times += 11;
      }
      if (times > total - i) return false;
      while (times-- > 0) lengths[i++] = repeated;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    Huffman literal, distance;
    return literal.Build(lengths, static_cast<int>(literals)) &&
           distance.Build(lengths + literals, static_cast<int>(distances)) && Codes(literal, distance);
  }

  bool Codes(const Huffman& literal, const Huffman& distance) {
    for (;;) {
      int symbol = 0;
      if (!literal.Decode(in_, symbol)) return false;
      if (symbol < 256) {
        if (out_.size() == expected_) return false;
        out_.push_back(static_cast<unsigned char>(symbol));
        continue;
      }
      if (symbol == 256) return true;
      symbol -= 257;
      if (symbol >= 29) return false;
      std::uint32_t extra = 0;
      if (!in_.Read(kLengthExtra[symbol], extra)) return false;
      const std::size_t length = kLengthBase[symbol] + extra;
      if (!distance.Decode(in_, symbol) || symbol >= 30 || !in_.Read(kDistanceExtra[symbol], extra)) return false;
      const std::size_t back = kDistanceBase[symbol] + extra;
      if (back > out_.size() || length > expected_ - out_.size()) return false;
      // Byte by byte: the copy may overlap what it writes (a run).
      const std::size_t from = out_.size() - back;
      for (std::size_t i = 0; i < length; ++i) out_.push_back(out_[from + i]);
    }
  }

  BitReader in_;
  std::size_t expected_;
  std::vector<unsigned char> out_;
};

// --- Row filters ---------------------------------------------------------------------

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes each row's filter in place of `out`: `raw` holds the rows, each a
// filter byte and `stride` bytes.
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
    if (length > size - pos - 12) return false;
    const unsigned char* body = type + 4;
    if (Crc32(type, length + 4) != BigEndian32(body + length)) return false;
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
  if (!Inflater(compressed.data(), compressed.size(), (stride + 1) * height).Run(raw)) return false;
  if (!Unfilter(raw, static_cast<int>(height), stride, pixels)) return false;
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);  // RGBA to BGRA
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bgra = std::move(pixels);
  return true;
}

}  // namespace png
