// Helpers shared by both registry backends: value types and the decoding of
// text data as a reader of the registry sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text.h"

namespace selvora::registry {

// The registry's value types, as numbers (they are stored in the hive).
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

inline bool IsTextType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

// Text as the registry stores it: UTF-16LE, with the terminating zero when
// it is a value's data.
std::vector<unsigned char> EncodeText(TextView text, bool withZero);

// Text data as read back: UTF-16LE up to the first zero character; a last odd
// byte is ignored.
Text DecodeText(const unsigned char* data, std::size_t size);

// Value names end at their first zero character, as the registry API takes
// zero-terminated names.
inline TextView CutAtZero(TextView name) {
  const auto zero = name.find(u'\0');
  return zero == TextView::npos ? name : name.substr(0, zero);
}

}  // namespace selvora::registry
