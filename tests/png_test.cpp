// The PNG reader behind the window's pictures: exact pixels for every row
// filter, for stored, fixed and dynamic deflate blocks and for every picture
// of the artwork; damaged or foreign input refused whole, whether the chunk
// layer, the header, the zlib stream or the rows are wrong.
#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Png.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A picture of 4 x 5 pixels, straight RGBA, every alpha from 0 to 255, its
// rows filtered with filter 0, 1, 2, 3 and 4 in turn.
constexpr int kWidth = 4, kHeight = 5;
const Bytes kPixels = {
    0,  255, 7, 255, 60,  215, 7,   128, 120, 175, 7,   0,   180, 135, 7,   200,  //
    13, 235, 7, 128, 73,  195, 37,  0,   133, 155, 67,  200, 193, 115, 97,  255,  //
    26, 215, 7, 0,   86,  175, 67,  200, 146, 135, 127, 255, 206, 95,  187, 128,  //
    39, 195, 7, 200, 99,  155, 97,  255, 159, 115, 187, 128, 219, 75,  21,  0,    //
    52, 175, 7, 255, 112, 135, 127, 128, 172, 95,  247, 0,   232, 55,  111, 200,
};

// Its filtered rows as zlib streams, made with Python's zlib: one stored
// block (level 0), and fixed Huffman codes with back references.
const Bytes kStored = {
    0x78, 0x01, 0x01, 0x55, 0x00, 0xaa, 0xff, 0x00, 0x00, 0xff, 0x07, 0xff, 0x3c, 0xd7, 0x07, 0x80,
    0x78, 0xaf, 0x07, 0x00, 0xb4, 0x87, 0x07, 0xc8, 0x01, 0x0d, 0xeb, 0x07, 0x80, 0x3c, 0xd8, 0x1e,
    0x80, 0x3c, 0xd8, 0x1e, 0xc8, 0x3c, 0xd8, 0x1e, 0x37, 0x02, 0x0d, 0xec, 0x00, 0x80, 0x0d, 0xec,
    0x1e, 0xc8, 0x0d, 0xec, 0x3c, 0x37, 0x0d, 0xec, 0x5a, 0x81, 0x03, 0x1a, 0x58, 0x04, 0xc8, 0x25,
    0xe2, 0x3c, 0x37, 0x25, 0xe2, 0x4b, 0x81, 0x25, 0xe2, 0x5a, 0x80, 0x04, 0x0d, 0xec, 0x00, 0x37,
    0x0d, 0xec, 0x1e, 0x81, 0x0d, 0xec, 0x3c, 0x80, 0x0d, 0xec, 0x5a, 0xc8, 0x7a, 0x1d, 0x21, 0x12,
};
const Bytes kFixed = {
    0x78, 0x01, 0x63, 0x60, 0xf8, 0xcf, 0xfe, 0xdf, 0xe6, 0x3a, 0x7b, 0x43, 0xc5, 0x7a, 0x76, 0x86, 0x2d, 0xed,
    0xec, 0x27, 0x18, 0x79, 0x5f, 0xb3, 0x37, 0xd8, 0xdc, 0x90, 0x03, 0xe1, 0x13, 0x40, 0x6c, 0xce, 0xc4, 0xfb,
    0x86, 0xa1, 0x81, 0xf7, 0x8d, 0xdc, 0x09, 0xde, 0x37, 0x36, 0xe6, 0xbc, 0x6f, 0xa2, 0x1a, 0x99, 0xa5, 0x22,
    0x58, 0x4e, 0xa8, 0x3e, 0xb2, 0x31, 0x57, 0x7d, 0xe4, 0xdd, 0xa8, 0xfa, 0x28, 0xaa, 0x81, 0x05, 0xa8, 0x02,
    0x28, 0x23, 0xd7, 0x08, 0x54, 0x01, 0x54, 0x19, 0x75, 0x02, 0x00, 0x7a, 0x1d, 0x21, 0x12,
};
// In kStored, where the first row's filter byte lies: after the zlib header
// (2 bytes), the block header (1) and its length and complement (4).
constexpr std::size_t kStoredFirstFilter = 7;

// The checksums a correct file carries, from zlib.
std::uint32_t Crc(const unsigned char* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), data, static_cast<uInt>(size)));
}

std::uint32_t Adler(const unsigned char* data, std::size_t size) {
  return static_cast<std::uint32_t>(adler32(adler32(0, Z_NULL, 0), data, static_cast<uInt>(size)));
}

void Put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// One chunk with its length and a correct CRC.
Bytes Chunk(const std::string& type, const Bytes& body) {
  Bytes chunk;
  Put32(chunk, static_cast<std::uint32_t>(body.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), body.begin(), body.end());
  Put32(chunk, Crc(chunk.data() + 4, chunk.size() - 4));
  return chunk;
}

// The parts of a PNG file; Bytes() assembles them with correct CRCs.
struct Png {
  std::uint32_t width = kWidth, height = kHeight;
  unsigned char depth = 8, colour = 6, interlace = 0;
  Bytes beforeData;                 // whole chunks between the header and the data
  std::vector<Bytes> data{kFixed};  // one data chunk each
  bool end = true;

  Bytes File() const {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {depth, colour, 0, 0, interlace});
    const auto append = [&file](const Bytes& b) { file.insert(file.end(), b.begin(), b.end()); };
    append(Chunk("IHDR", header));
    append(beforeData);
    for (const Bytes& d : data) append(Chunk("IDAT", d));
    if (end) append(Chunk("IEND", {}));
    return file;
  }
};

// The decoder's blue-green-red-alpha pixels back in RGBA order.
Bytes Rgba(const png::Pixels& pixels) {
  Bytes rgba = pixels.bgra;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return rgba;
}

TEST(PngReader, DecodesEveryRowFilterAndBlockKindToTheExactPixels) {
  struct Row {
    const char* what;
    std::function<void(Png&)> make;
  };
  const Row rows[] = {
      {"one stored block", [](Png& p) { p.data = {kStored}; }},
      {"fixed Huffman codes", [](Png&) {}},
      {"the data split over two chunks",
       [](Png& p) {
         p.data = {Bytes(kFixed.begin(), kFixed.begin() + 9), Bytes(kFixed.begin() + 9, kFixed.end())};
       }},
      {"an ancillary chunk before the data",
       [](Png& p) {
         p.beforeData = Chunk("tEXt", {'a', 0, 'b'});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Png file;
    row.make(file);
    const Bytes bytes = file.File();
    png::Pixels pixels;
    ASSERT_TRUE(png::Decode(bytes.data(), bytes.size(), pixels));
    EXPECT_EQ(pixels.width, kWidth);
    EXPECT_EQ(pixels.height, kHeight);
    EXPECT_EQ(Rgba(pixels), kPixels);
  }
}

// Dynamic Huffman codes, long matches and the filter each row was given by
// optipng (resources/render.sh): Qt's own PNG reader is the oracle.
TEST(PngReader, EveryArtworkFileGivesThePixelsQtReads) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SELVORA_ARTWORK_DIR)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    QImage expected(QString::fromStdString(entry.path().string()));
    ASSERT_FALSE(expected.isNull());
    // ARGB32 is straight alpha, kept in memory as blue, green, red, alpha.
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes bytes(std::filesystem::file_size(entry.path()));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    png::Pixels pixels;
    ASSERT_TRUE(png::Decode(bytes.data(), bytes.size(), pixels));
    ASSERT_EQ(pixels.width, expected.width());
    ASSERT_EQ(pixels.height, expected.height());
    for (int y = 0; y < pixels.height; ++y) {
      const auto* line = expected.constScanLine(y);
      ASSERT_TRUE(std::equal(line, line + pixels.width * 4, pixels.bgra.begin() + y * pixels.width * 4)) << "row " << y;
    }
  }
  EXPECT_GT(files, 0) << "no artwork in " << SELVORA_ARTWORK_DIR;
}

TEST(PngReader, RefusesDamagedOrForeignInputWhole) {
  struct Row {
    const char* what;
    std::function<Bytes()> make;
  };
  const auto with = [](std::function<void(Png&)> change) {
    return [change] {
      Png p;
      change(p);
      return p.File();
    };
  };
  const auto damaged = [](std::function<void(Bytes&)> change) {
    return [change] {
      Bytes bytes = Png{}.File();
      change(bytes);
      return bytes;
    };
  };
  const auto zlib = [](std::function<void(Bytes&)> change) { return [change](Png& p) { change(p.data[0]); }; };
  const Row rows[] = {
      {"nothing", [] { return Bytes{}; }},
      {"another file's signature", damaged([](Bytes& b) { b[1] = 'J'; })},
      {"cut short inside the data chunk", damaged([](Bytes& b) { b.resize(b.size() - 30); })},
      {"no end chunk", with([](Png& p) { p.end = false; })},
      {"a wrong CRC", damaged([](Bytes& b) { b[b.size() - 13] ^= 1; })},  // the data chunk's last CRC byte
      {"a damaged compressed byte", with(zlib([](Bytes& z) { z[20] ^= 0x55; }))},
      {"a wrong Adler-32", with(zlib([](Bytes& z) { z.back() ^= 1; }))},
      {"a zlib stream that stops before its Adler-32", with(zlib([](Bytes& z) { z.resize(z.size() - 3); }))},
      {"a zlib stream cut inside its compressed data", with(zlib([](Bytes& z) { z.resize(z.size() / 2); }))},
      {"the largest picture claimed by a few bytes of data", with([](Png& p) { p.width = p.height = png::kMaxSide; })},
      {"a zlib stream of another method", with(zlib([](Bytes& z) { z[0] = 0x79; }))},
      {"a preset dictionary", with(zlib([](Bytes& z) {
         z[1] = 0x20;
         z[1] = static_cast<unsigned char>(z[1] + 31 - (z[0] * 256 + z[1]) % 31);
       }))},
      {"an unknown block kind", with(zlib([](Bytes& z) { z[2] |= 6; }))},
      {"an unknown row filter", with([](Png& p) {
         Bytes z = kStored;
         z[kStoredFirstFilter] = 5;
         const std::uint32_t adler = Adler(z.data() + kStoredFirstFilter, z.size() - kStoredFirstFilter - 4);
         z.resize(z.size() - 4);
         Put32(z, adler);
         p.data = {z};
       })},
      {"palette colours", with([](Png& p) { p.colour = 3; })},
      {"grey without alpha", with([](Png& p) { p.colour = 0; })},
      {"16 bits a channel", with([](Png& p) { p.depth = 16; })},
      {"interlaced rows", with([](Png& p) { p.interlace = 1; })},
      {"no width", with([](Png& p) { p.width = 0; })},
      {"wider than the limit", with([](Png& p) { p.width = png::kMaxSide + 1; })},
      {"more rows in the data than the header says", with([](Png& p) { p.height = kHeight - 1; })},
      {"fewer rows in the data than the header says", with([](Png& p) { p.height = kHeight + 1; })},
      {"an unknown critical chunk", with([](Png& p) {
         p.beforeData = Chunk("ABCD", {1, 2});
       })},
      {"a chunk longer than the file", damaged([](Bytes& b) { b[8 + 25] = 0x7F; })},  // the data chunk's length
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes bytes = row.make();
    png::Pixels pixels;
    pixels.width = 1;  // whatever it held goes
    EXPECT_FALSE(png::Decode(bytes.data(), bytes.size(), pixels));
    EXPECT_EQ(pixels.width, 0);
    EXPECT_EQ(pixels.height, 0);
    EXPECT_TRUE(pixels.bgra.empty());
  }
}

}  // namespace
