// The window's PNG reader on fuzzed bytes, twice: as they come, and with every
// chunk's CRC made right (zlib's crc32), so that mutations get past the chunk
// layer to the header checks, zlib's inflate and the row filters instead of
// almost all ending at a wrong CRC. Besides crashes, leaks and undefined
// behaviour, a broken rule below is a finding: a picture is either refused
// whole or comes out at its header's size, within the size limit.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Png.h"
#include "fuzz_expect.h"

namespace {

void DecodeAndCheck(const std::uint8_t* data, std::size_t size) {
  png::Pixels pixels;
  if (png::Decode(data, size, pixels)) {
    EXPECT(pixels.width >= 1 && pixels.width <= png::kMaxSide);
    EXPECT(pixels.height >= 1 && pixels.height <= png::kMaxSide);
    EXPECT(pixels.bgra.size() == static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  } else {
    EXPECT(pixels.width == 0 && pixels.height == 0 && pixels.bgra.empty());
  }
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A copy of `data` whose chunks, as far as their lengths fit, carry their
// right CRC; false when no chunk could be fixed (nothing new to try).
bool WithRightCrcs(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& fixed) {
  fixed.assign(data, data + size);
  bool changed = false;
  for (std::size_t pos = 8; size >= 12 && pos <= size - 12;) {
    const std::uint32_t length = BigEndian32(&fixed[pos]);
    if (length > size - pos - 12) break;
    const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), &fixed[pos + 4], length + 4));
    std::uint8_t* stored = &fixed[pos + 8 + length];
    if (BigEndian32(stored) != crc) {
      for (int i = 0; i < 4; ++i) stored[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
      changed = true;
    }
    pos += 12 + std::size_t{length};
  }
  return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodeAndCheck(data, size);
  std::vector<std::uint8_t> fixed;
  if (WithRightCrcs(data, size, fixed)) DecodeAndCheck(fixed.data(), fixed.size());
  return 0;
}
