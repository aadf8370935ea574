// The keyboard way through a forecast, on every backend: Tab follows the
// design's tab order and opens a date field's calendar, the arrow and page
// keys move its date, Enter or Space takes it, Escape closes it.
#include "forecast.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

using vcltest::Key;

TEST_F(WindowTest, WholeForecastWithoutTheMouse) {
  vcltest::Focus(*form->BitBtn1);  // first in the tab order
  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit1->Focused());
  EXPECT_TRUE(form->MonthCalendar1->Visible()) << "reaching the field with Tab opens its calendar";
  vcltest::Press(*form, Key::Left);  // 9 January 2012
  vcltest::Press(*form, Key::Down);  // a week later
  vcltest::Press(*form, Key::Enter);
  EXPECT_EQ(form->Edit1->Text(), DateToStr({2012, 1, 16}));

  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit2->Focused());
  EXPECT_FALSE(form->MonthCalendar1->Visible()) << "leaving with Tab closes it";
  vcltest::Type(*form, u"Anna");

  vcltest::Press(*form, Key::Tab);
  EXPECT_TRUE(form->Edit3->Focused());
  EXPECT_TRUE(form->MonthCalendar2->Visible());
  vcltest::Press(*form, Key::PageDown);  // the next month
  vcltest::Press(*form, Key::Space);
  const TDate next = AddMonths(Date(), 1);
  EXPECT_EQ(form->Edit3->Text(), MonthLabel({next.year, next.month, 1}));
  vcltest::Press(*form, Key::Escape);
  EXPECT_FALSE(form->MonthCalendar2->Visible());
  EXPECT_TRUE(form->Edit3->Focused()) << "Escape closes the calendar, not the field";

  vcltest::Press(*form, Key::Tab);  // back to the button
  EXPECT_FALSE(form->Edit3->Focused());
  vcltest::Press(*form, Key::Space);
  ASSERT_TRUE(form->Timer1->Enabled()) << "Space on the button calculates";
  for (int tick = 0; tick < 10; ++tick) form->Timer1->Fire();
  const Text record = u"Anna" + MonthLabel({next.year, next.month, 1});
  ASSERT_TRUE(hive.values.contains(record));
  EXPECT_EQ(hive.values[record].data, kScriptedForecast);
  EXPECT_TRUE(boxes.empty());

  // The button disabled itself; the keyboard must not be stranded on it.
  vcltest::Press(*form, Key::BackTab);
  EXPECT_TRUE(form->Edit3->Focused()) << "Shift+Tab still reaches the fields";
}

}  // namespace
}  // namespace selvora::testing
