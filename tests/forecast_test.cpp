// The forecast vocabulary: month labels, record names, forecast strings.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "forecast.h"

namespace selvora {
namespace {

struct MonthLabelCase {
  const char* name;
  CalendarDate date;
  Text label;
};
// GoogleTest finds this overload through the argument's namespace and prints a failing case by its
// name instead of dumping the struct's bytes.
void PrintTo(const MonthLabelCase& c, std::ostream* os) { *os << c.name; }

class MonthLabelTest : public ::testing::TestWithParam<MonthLabelCase> {};

TEST_P(MonthLabelTest, NamesTheMonthAndYearOnly) { EXPECT_EQ(MonthLabel(GetParam().date), GetParam().label); }

// The lambda makes each name field the suffix of a test name, so the names must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthLabelTest,
    ::testing::Values(MonthLabelCase{"JanuaryIsJaenner", {2013, 1, 1}, u"Jänner - 2013"},
                      MonthLabelCase{"FebruaryLeapDay", {2012, 2, 29}, u"Februar - 2012"},
                      MonthLabelCase{"MarchKeepsItsUmlaut", {2012, 3, 15}, u"März - 2012"},
                      MonthLabelCase{"LastDayOfJulyIsJuly", {2012, 7, 31}, u"July - 2012"},
                      MonthLabelCase{"December", {2026, 12, 15}, u"Dezember - 2026"},
                      MonthLabelCase{"YearWithoutSeparators", {10000, 5, 1}, u"Mai - 10000"},
                      MonthLabelCase{"EarlyYearWithoutLeadingZeros", {99, 10, 1}, u"Oktober - 99"}),
    [](const auto& info) { return info.param.name; });

// A label becomes the tail of a record name, so a changed spelling would look for stored forecasts
// under another name. The table counts from 0 and the months from 1: month 7 is compared with
// expected[6], July.
TEST(MonthLabel, AllTwelveNamesAreFixed) {
  const Text expected[] = {u"Jänner", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                           u"July",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(MonthName(month), expected[month - 1]) << month;
}

TEST(MonthLabel, RejectsAMonthOutsideTheYear) {
  EXPECT_THROW(MonthLabel({2012, 0, 1}), std::invalid_argument);
  EXPECT_THROW(MonthLabel({2012, 13, 1}), std::invalid_argument);
}

struct RecordNameCase {
  const char* name;
  Text firstName;
  Text record;
};
void PrintTo(const RecordNameCase& c, std::ostream* os) { *os << c.name; }

class RecordNameTest : public ::testing::TestWithParam<RecordNameCase> {};

TEST_P(RecordNameTest, IsTheFirstNameAsTypedThenTheMonthLabel) {
  EXPECT_EQ(RecordName(GetParam().firstName, u"März - 2012"), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(Names, RecordNameTest,
                         ::testing::Values(RecordNameCase{"Plain", u"Anna", u"AnnaMärz - 2012"},
                                           RecordNameCase{"TrailingBlankKept", u"Anna ", u"Anna März - 2012"},
                                           RecordNameCase{"OneBlank", u" ", u" März - 2012"},
                                           RecordNameCase{"EmptyIsTheLabelAlone", u"", u"März - 2012"},
                                           RecordNameCase{"CaseKept", u"aNNA", u"aNNAMärz - 2012"},
                                           RecordNameCase{"Backslashes", u"a\\b\\", u"a\\b\\März - 2012"},
                                           RecordNameCase{"Umlauts", u"Jürgen Öß", u"Jürgen ÖßMärz - 2012"},
                                           RecordNameCase{"LoneSurrogate", Text(1, u'\xD800'),
                                                          Text(1, u'\xD800') + u"März - 2012"}),
                         [](const auto& info) { return info.param.name; });

// Nothing is trimmed or put between name and label: the two records are "AnnaMai - 2013" and "Anna
// Mai - 2013".
TEST(RecordName, TrailingBlanksNameDifferentRecords) {
  EXPECT_NE(RecordName(u"Anna", u"Mai - 2013"), RecordName(u"Anna ", u"Mai - 2013"));
}

TEST(Categories, ScoreLabelsCarryTheOrderAndGroupsHaveTheirSizes) {
  // Groups count from 1, so the array has one slot more than there are groups and slot 0 must stay
  // 0. The other six add up to the 18 categories: 3 + 3 + 3 + 2 + 3 + 4.
  std::array<int, kGroupCount + 1> perGroup{};
  std::set<int> captionLabels;
  for (int k = 1; k <= kCategoryCount; ++k) {
    const Category& c = CategoryAt(k);
    EXPECT_EQ(c.position, k);
    EXPECT_EQ(c.scoreLabel, FirstScoreLabel + k - 1);
    // The first category has no predecessor to compare with. Together with the sizes below, the
    // rising order fixes every boundary: positions 1 to 3 are group 1, 10 and 11 group 4, 15 to 18
    // group 6.
    if (k > 1) {
      EXPECT_GE(c.group, CategoryAt(k - 1).group) << "groups run in order";
    }
    ++perGroup[static_cast<std::size_t>(c.group)];
    captionLabels.insert(c.captionLabel);
  }
  EXPECT_EQ(perGroup, (std::array<int, 7>{0, 3, 3, 3, 2, 3, 4}));
  // Eighteen different labels with 4 as the lowest and 21 as the highest leave no gap: each number
  // from 4 to 21 is used exactly once.
  EXPECT_EQ(captionLabels.size(), 18u);
  EXPECT_EQ(*captionLabels.begin(), 4);
  EXPECT_EQ(*captionLabels.rbegin(), 21);
  EXPECT_EQ(CategoryAt(1).caption, u"Partnerschaft:");
  // Caption labels do not follow the position as score labels do: category 6 has label 20.
  EXPECT_EQ(CategoryAt(6).captionLabel, 20);
  EXPECT_EQ(CategoryAt(10).caption, u"Vermögen:");
  EXPECT_EQ(CategoryAt(18).caption, u"Party:");
  EXPECT_THROW(CategoryAt(0), std::out_of_range);
  EXPECT_THROW(CategoryAt(19), std::out_of_range);
}

TEST(ForecastString, EighteenDigitsJoinToEighteenCharacters) {
  std::array<Text, kCategoryCount> scores;
  // The remainder keeps each score within 0 to 8, the range ScoreDigit accepts: index 8 gives 8
  // and index 9 starts again at 0.
  for (int k = 0; k < kCategoryCount; ++k) scores[static_cast<std::size_t>(k)] = ScoreDigit(k % 9);
  const Text joined = ForecastString(scores);
  EXPECT_EQ(joined, u"012345678012345678");
  for (int k = 1; k <= kCategoryCount; ++k) EXPECT_EQ(ScoreText(joined, k), scores[static_cast<std::size_t>(k - 1)]);
}

TEST(ForecastString, ScoreTextOfLongAndShortStrings) {
  EXPECT_EQ(ScoreText(u"8765432108765432109999", 18), u"0") << "past 18 is ignored";
  EXPECT_EQ(ScoreText(u"87", 2), u"7");
  EXPECT_EQ(ScoreText(u"87", 3), kPlaceholder) << "past the end of a short string";
  // The position is held to 1 to 18 whatever the string's length: 3 is a valid category that "87"
  // merely lacks, so it gives the placeholder, while 19 is no category and throws.
  EXPECT_THROW(ScoreText(u"87", 19), std::out_of_range);
}

TEST(ScoreDigit, OnlyZeroToEight) {
  EXPECT_EQ(ScoreDigit(0), u"0");
  EXPECT_EQ(ScoreDigit(8), u"8");
  EXPECT_THROW(ScoreDigit(9), std::out_of_range);
  EXPECT_THROW(ScoreDigit(-1), std::out_of_range);
}

TEST(Text, Utf8DiagnosticsKeepEverythingButLoneSurrogates) {
  EXPECT_EQ(ToUtf8(u"März 😀 \\ %s"), "M\xC3\xA4rz \xF0\x9F\x98\x80 \\ %s") << "one, two, four bytes; a pair joined";
  EXPECT_EQ(ToUtf8(u"\u0800\uFFFF"), "\xE0\xA0\x80\xEF\xBF\xBF") << "the ends of the three-byte range";
  // The three bytes are U+FFFD, the replacement character, which stands in for a surrogate that
  // has no partner.
  EXPECT_EQ(ToUtf8(Text(1, u'\xDC00')), "\xEF\xBF\xBD") << "a lone low surrogate";
  // The expected literal is split because a hex escape takes in every hex digit that follows, so
  // the letter a would become part of \xBD. The a itself must survive: only the unpaired surrogate
  // is replaced.
  EXPECT_EQ(ToUtf8(Text{u'\xD800', u'a'}),
            "\xEF\xBF\xBD"
            "a")
      << "a high surrogate without its low one";
  EXPECT_EQ(ToUtf8(Text(1, u'\xD83D')), "\xEF\xBF\xBD") << "a high surrogate at the end";
  // The way back is exact only for text without lone surrogates, since those have already become
  // U+FFFD in the UTF-8 form.
  EXPECT_EQ(FromUtf8(ToUtf8(u"März 😀 \\ %s")), u"März 😀 \\ %s") << "round trip";
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD") << "a cut sequence";
  // Decoded by the three-byte pattern, ED A0 80 would give the surrogate D800. Each of the three
  // bytes is replaced on its own instead, while the cut sequence above gives a single U+FFFD.
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "an encoded surrogate is not UTF-8";
}

}  // namespace
}  // namespace selvora
