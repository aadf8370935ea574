/*
 * Converts text and integers to and from the low-byte-first form of registry data; the typed
 * writes here only encode, then hand the bytes to the accessor's own WriteValue.
 */
#include "registry_common.h"

namespace selvora::registry {

std::vector<unsigned char> EncodeText(TextView text, bool withZero) {
  std::vector<unsigned char> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    // Low byte first whatever the machine's byte order: U+0416 becomes 16 04.
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  if (withZero) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

Text DecodeText(const unsigned char* data, std::size_t size) {
  Text text;
  text.reserve(size / 2);
  // Testing i + 1 keeps both bytes of a pair in range: size 5 reads two units and skips byte 4,
  // size 0 reads nothing, so data may then be null.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == u'\0') break;
    text += unit;
  }
  return text;
}

void TypedAccessor::WriteInteger(TextView name, std::int32_t value) {
  // Unsigned, so the shifts carry no sign: -2 becomes 0xFFFFFFFE and is stored as FE FF FF FF.
  const auto v = static_cast<std::uint32_t>(value);
  WriteValue(name, kRegDword,
             {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
              static_cast<unsigned char>(v >> 24)});
}

void TypedAccessor::WriteBinaryData(TextView name, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Size 0 gives an empty vector, even from a null pointer.
  WriteValue(name, kRegBinary, std::vector<unsigned char>(bytes, bytes + size));
}

}  // namespace selvora::registry
