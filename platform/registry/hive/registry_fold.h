// Case folding of registry key and value names, as the registry itself
// compares them: unit by unit, each UTF-16 code unit mapped through one fixed
// upper-case table (taken from Wine's registry, see tools/regprobe). Two
// names name the same value exactly when their folds are equal. No
// normalisation, no locale, no multi-unit mappings.
#pragma once

#include "text.h"

namespace selvora::registry {

char16_t FoldUnit(char16_t unit);
Text Fold(TextView name);

}  // namespace selvora::registry
