// Text as the program keeps it: UTF-16 code units, the registry's own form.
//
// Whatever the user types reaches the store unchanged, lone surrogates
// included, so no conversion happens on the way from a field to a value name.
// The UTF-8 conversions exist only for diagnostics (exception messages, test
// output); they never feed back into stored data.
#pragma once

#include <string>
#include <string_view>

namespace selvora {

using Text = std::u16string;
using TextView = std::u16string_view;

// UTF-8 for diagnostics; a lone surrogate becomes U+FFFD.
std::string ToUtf8(TextView text);

// UTF-16 from UTF-8 (an error's diagnostic text on its way into a box);
// invalid sequences become U+FFFD.
Text FromUtf8(std::string_view utf8);

// Plain decimal, no leading zeros, no separators.
Text DecimalText(long long value);

}  // namespace selvora
