// What only the window can get wrong about hostile text: markup and
// ampersands must show as their characters (a label that renders rich text
// or eats access-key prefixes shows something else than it holds), and a
// first name far longer than any platform field's default limit must be
// kept whole, typed into and stored without the window freezing (ctest's
// time limit catches that). What the store does with odd names has its own
// tests.
#include <algorithm>
#include <optional>

#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

constexpr const char* kDrawsNothing = "this backend draws no label: what a label shows cannot be asked";

struct CaptionRow {
  const char* name;
  const char16_t* caption;
};

const CaptionRow kCaptions[] = {
    {"BoldTag", u"<b>x</b>"},
    {"ImageTag", u"<img src=x>"},
    {"RichTextDocument", u"<html><i>kursiv</i></html>"},
    {"EntityNotDecoded", u"&amp;"},
    {"AmpersandBetweenWords", u"Liebe & Glück"},
    {"AccessKeyPrefix", u"&Liebe"},
    {"DoubledAmpersand", u"&&"},
    {"LoneAmpersand", u"&"},
    {"LessThanAlone", u"<"},
};

TEST_F(WindowTest, LabelsShowMarkupAndAmpersandsLiterally) {
  if (!vcltest::DrawsLiterally(*form->Label[4])) GTEST_SKIP() << kDrawsNothing;
  for (TLabel* label : {form->Label[22], form->Label[4]}) {  // bold score, plain caption
    for (const CaptionRow& row : kCaptions) {
      SCOPED_TRACE(label->Name() + " " + row.name);
      label->SetCaption(row.caption);
      EXPECT_EQ(label->Caption(), row.caption) << "caption unchanged";
      EXPECT_EQ(vcltest::DrawsLiterally(*label), std::optional<bool>(true));
    }
  }
}

// The same through the program: a stored forecast is shown one character
// per score label, so a stored '&' or '<' lands alone in a label.
TEST_F(WindowTest, RecalledForecastShowsEachStoredCharacterLiterally) {
  const Text stored = u"&<&>&&<b>&amp;&5&7";
  ASSERT_EQ(stored.size(), 18u);
  TypeFirstName(u"Anna");
  const TDate next = AddMonths(Date(), 1);
  hive.values[u"Anna" + MonthLabel({next.year, next.month, 1})] = {true, stored};
  PickNextMonth();
  EXPECT_EQ(Scores(), stored);
  if (!vcltest::DrawsLiterally(*form->Label[FirstScoreLabel])) GTEST_SKIP() << kDrawsNothing;
  for (int label = FirstScoreLabel; label <= LastScoreLabel; ++label) {
    SCOPED_TRACE(form->Label[label]->Name());
    EXPECT_EQ(vcltest::DrawsLiterally(*form->Label[label]), std::optional<bool>(true));
  }
}

struct NameRow {
  const char* name;
  Text firstName;
};

// Each name is kept whole in the field, takes one more typed character, and
// is stored and recalled under exactly what the field holds.
TEST_F(WindowTest, HostileFirstNamesAreKeptWholeStoredAndRecalled) {
  const NameRow rows[] = {
      {"Markup", u"<b>x</b><img src=x>&amp;"},
      {"AMillionCharacters", Text(1'000'000, u'y')},
  };
  PickBirthDate();
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.name);
    hive.values.clear();
    form->Edit2->SetText(row.firstName);
    EXPECT_TRUE(form->Edit2->Text() == row.firstName) << "no length limit, nothing interpreted";
    vcltest::Focus(*form->Edit2);
    vcltest::Type(*form, u"z");
    const Text typed = form->Edit2->Text();
    EXPECT_EQ(typed.size(), row.firstName.size() + 1) << "typing goes on past any default limit";
    EXPECT_EQ(std::count(typed.begin(), typed.end(), u'z'), 1);

    PickNextMonth();
    const Text record = RecordNow();
    vcltest::Click(*form->BitBtn1);
    ASSERT_TRUE(form->Timer1->Enabled());
    for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(hive.values.size(), 1u);
    EXPECT_TRUE(hive.values.begin()->first == record) << "stored under the whole name";
    EXPECT_EQ(hive.values.begin()->second.data, kScriptedForecast);

    MoveOnto(*form->Edit3);
    vcltest::ClickDay(*form->MonthCalendar2, form->MonthCalendar2->Date().day);
    MoveTo(kBareMiddle);
    EXPECT_EQ(Scores(), kScriptedForecast) << "recalled from the store";
    EXPECT_FALSE(form->BitBtn1->Enabled());
  }
}

}  // namespace
}  // namespace selvora::testing
