// First names a user could type (or paste) that are hostile to one layer or
// another: SQL, markup, format strings, paths, case folding, UTF-16 oddities,
// lengths at and past the registry's limit. Through the store, each either
// round-trips exactly or is refused with the save error, as the real
// registry does it (tools/regprobe/FINDINGS.md), and never harms the hive or
// another forecast.
#include <gtest/gtest.h>

#include <vector>

#include "forecast.h"
#include "hive_probe.h"
#include "support/test_hive.h"

namespace selvora::reliability {
namespace {

const Text kLabel = MonthLabel({2013, 5, 1});  // "Mai - 2013"
constexpr TextView kOther = u"AnnaMai - 2013";

struct HostileName {
  const char* name;
  Text firstName;
  bool saves;      // false: the registry refuses the name
  Text twin = {};  // another record name that must (or must not) find the value
  bool twinIsSame = true;
};
void PrintTo(const HostileName& c, std::ostream* os) { *os << c.name; }

Text Repeat(std::size_t n, char16_t unit) { return Text(n, unit); }

std::vector<HostileName> HostileNameCases() {
  const std::size_t limit = TRegistry::kMaxValueNameLength;  // 16,383
  return {
      {"SqlQuote", u"O'Brien", true},
      {"SqlDropTable", u"x'; DROP TABLE hive_value; --", true},
      {"MarkupBold", u"<b>x</b>", true},
      {"MarkupImage", u"<img src=x>", true},
      {"FormatDirectives", u"%s%n%1%2", true},
      {"Backslashes", u"\\a\\\\b\\", true},
      {"ForwardSlashes", u"/a//b/", true},
      {"UmlautsNameTheSameValueInEitherCase", u"ÄrgerÖlÜbel", true, u"äRGERöLüBEL" + kLabel},
      {"SharpSHasNoUpperCaseTwin", u"Strauß", true, u"STRAUẞ" + kLabel, false},
      {"Emoji", u"Anna 😀🎉", true},
      {"LoneSurrogates", Text{u'a', 0xD800, u'b', 0xDC00}, true},
      {"ControlCharacters",
       Text(u"a\x01\t\r\n\x1F\x7F"
            u"b"),
       true},
      // The registry takes a name up to its first zero; so does the store.
      {"ZeroEndsTheName", Text(u"Anna\0Berta", 10), true, u"Anna", true},
      {"LongestNameTheRegistryTakes", Repeat(limit - kLabel.size(), u'x'), true},
      {"OneLongerWithFormatDirectives", u"%s%n%1%2" + Repeat(limit + 1 - kLabel.size() - 8, u'x'), false},
      {"AMillionCharacters", Repeat(1'000'000, u'y'), false},
  };
}

class HostileNames : public ::testing::TestWithParam<HostileName> {};

TEST_P(HostileNames, RoundTripOrSaveErrorAndNothingElseChanges) {
  const HostileName& c = GetParam();
  testing::TestHive hive;
  const ForecastStore store = StoreOn(hive.File());
  store.Save(kOther, ForecastFor(1));
  const Text record = RecordName(c.firstName, kLabel);
  const Text forecast = ForecastFor(2);

  if (c.saves) {
    ASSERT_NO_THROW(store.Save(record, forecast));
    EXPECT_EQ(store.Load(record), forecast);
    if (!c.twin.empty()) {
      EXPECT_EQ(store.Load(c.twin), c.twinIsSame ? forecast : Text());
    }
  } else {
    try {
      store.Save(record, forecast);
      ADD_FAILURE() << "a name of " << record.size() << " characters must be refused";
    } catch (const ERegistryException& e) {
      EXPECT_TRUE(e.Message() == u"Fehler beim Setzen der Daten für '" + record + u"'")
          << "the message must carry the name verbatim: " << e.what();
    }
    EXPECT_EQ(store.Load(record), u"");
  }
  EXPECT_EQ(store.Load(kOther), ForecastFor(1)) << "another forecast changed";
  EXPECT_EQ(ValueCount(hive.File()), c.saves ? 2 : 1);
  EXPECT_EQ(IntegrityCheck(hive.File()), "ok");
}

INSTANTIATE_TEST_SUITE_P(ThroughTheStore, HostileNames, ::testing::ValuesIn(HostileNameCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace selvora::reliability
