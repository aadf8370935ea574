// The product's fixed texts that are not part of the window's design: the
// home page the menu opens and the copyright notice it shows.
#pragma once

#include "text.h"

namespace product {

// Placeholder address until the product page is published; the menu hands it
// to the default browser and ignores the result.
inline constexpr selvora::TextView kHomepage = u"https://selvora.example/";

inline constexpr selvora::TextView kCopyright = u"Selvora v1.0 \u2013 Copyright \u00A9 2026 Das Selvora-Team";

}  // namespace product
