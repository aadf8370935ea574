// Helpers shared by both registry accessors: value types, the decoding of
// text data as a reader of the registry sees it, and the writes of every
// value type in terms of one raw write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "registry_accessor.h"
#include "text.h"

namespace selvora::registry {

// The registry's value types, as numbers (they are stored in the hive).
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Longest value name the registry accepts, in UTF-16 units.
inline constexpr std::size_t kMaxValueNameLength = 16383;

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

// The store's contract plus values of the other types, which the program
// never writes but tests and tools do. Each accessor supplies the one raw
// write; the encodings are the registry's and live here once.
class TypedAccessor : public RegistryAccessor {
 public:
  static constexpr std::size_t kMaxValueNameLength = registry::kMaxValueNameLength;

  void WriteString(TextView name, TextView value) final { WriteValue(name, kRegSz, EncodeText(value, true)); }
  void WriteExpandString(TextView name, TextView value) { WriteValue(name, kRegExpandSz, EncodeText(value, true)); }
  void WriteInteger(TextView name, std::int32_t value);  // REG_DWORD
  void WriteBinaryData(TextView name, const void* data, std::size_t size);

 protected:
  // Creates or replaces the value with these bytes; throws SetDataFailed
  // (with the name as given) when nothing could be written.
  virtual void WriteValue(TextView name, std::uint32_t type, const std::vector<unsigned char>& data) = 0;
};

}  // namespace selvora::registry
