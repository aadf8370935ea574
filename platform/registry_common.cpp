/*
 * Converts text to little-endian byte pairs and back by shifts and masks, so the stored bytes
 * don't depend on the machine's byte order.
 */
#include "registry_common.h"

namespace selvora::registry {

std::vector<unsigned char> EncodeText(TextView text, bool withZero) {
  std::vector<unsigned char> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  if (withZero) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

Text DecodeText(const unsigned char* data, std::size_t size) {
  Text text;
  text.reserve(size / 2);
  // Testing i + 1 keeps both reads in bounds: size 5 gives pairs at 0 and 2, size 0 none.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == u'\0') break;
    text += unit;
  }
  return text;
}

}  // namespace selvora::registry
