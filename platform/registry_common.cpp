#include "registry_common.h"

namespace selvora::registry {

Text DecodeText(const unsigned char* data, std::size_t size) {
  Text text;
  text.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == u'\0') break;
    text += unit;
  }
  return text;
}

}  // namespace selvora::registry
