// The Win32 window's PNG reader on fuzzed bytes. Besides crashes, leaks and
// undefined behaviour, a broken rule below is a finding: a picture is either
// refused whole or comes out at its header's size, within the size limit.
#include <cstddef>
#include <cstdint>

#include "Png.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  png::Pixels pixels;
  if (png::Decode(data, size, pixels)) {
    EXPECT(pixels.width >= 1 && pixels.width <= png::kMaxSide);
    EXPECT(pixels.height >= 1 && pixels.height <= png::kMaxSide);
    EXPECT(pixels.bgra.size() == static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  } else {
    EXPECT(pixels.width == 0 && pixels.height == 0 && pixels.bgra.empty());
  }
  return 0;
}
