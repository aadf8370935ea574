#include "registry_fold.h"

#include <algorithm>
#include <array>

namespace selvora::registry {
namespace {
#include "registry_fold_table.inc"

// A flat 64K table would be 128 KiB; the mapping touches 1,163 units, so a
// binary search over the sorted pairs is both small and fast.
}  // namespace

char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
  const auto* begin = std::begin(kRegistryFold);
  const auto* end = std::end(kRegistryFold);
  const auto* it = std::lower_bound(begin, end, unit, [](const auto& pair, char16_t u) { return pair.from < u; });
  return (it != end && it->from == unit) ? it->to : unit;
}

Text Fold(TextView name) {
  Text folded(name);
  for (char16_t& unit : folded) unit = FoldUnit(unit);
  return folded;
}

}  // namespace selvora::registry
